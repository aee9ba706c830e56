#include "system/useridentity.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>

namespace {
// mode bits of owner, group and others for one kind of access: wanted is
// a mask of the owner's bits (S_IRUSR | S_IWUSR), shifted for the others.
bool allowed(const struct stat& info, const UserIdentity& who, mode_t ownerBits) {
    if (who.uid == 0) return true;
    // The kernel takes the first class that matches, even when a later one
    // would allow more.
    if (info.st_uid == who.uid) return (info.st_mode & ownerBits) == ownerBits;
    if (who.inGroupNow(info.st_gid)) return (info.st_mode & (ownerBits >> 3)) == (ownerBits >> 3);
    return (info.st_mode & (ownerBits >> 6)) == (ownerBits >> 6);
}
}  // namespace

UserIdentity UserIdentity::current() {
    UserIdentity who;
    who.uid = ::geteuid();
    const gid_t primary = ::getegid();
    who.groups.push_back(primary);
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> extra(static_cast<std::size_t>(count));
        const int got = ::getgroups(count, extra.data());
        if (got > 0) who.groups.insert(who.groups.end(), extra.begin(), extra.begin() + got);
    }
    if (const passwd* entry = ::getpwuid(who.uid)) {
        who.name = entry->pw_name;
        int size = 32;
        std::vector<gid_t> listed(static_cast<std::size_t>(size));
        // getgrouplist says how many it needs when the list is too short.
        if (::getgrouplist(entry->pw_name, entry->pw_gid, listed.data(), &size) < 0) {
            listed.resize(static_cast<std::size_t>(size));
            ::getgrouplist(entry->pw_name, entry->pw_gid, listed.data(), &size);
        }
        listed.resize(static_cast<std::size_t>(std::max(size, 0)));
        who.databaseGroups = listed;
    } else {
        who.name = std::to_string(who.uid);
        who.databaseGroups = who.groups;
    }
    return who;
}

bool UserIdentity::inGroupNow(gid_t gid) const { return std::find(groups.begin(), groups.end(), gid) != groups.end(); }

bool UserIdentity::inGroupAfterLogin(gid_t gid) const {
    return std::find(databaseGroups.begin(), databaseGroups.end(), gid) != databaseGroups.end();
}

bool UserIdentity::mayReadWrite(const struct stat& info) const { return allowed(info, *this, S_IRUSR | S_IWUSR); }

bool UserIdentity::mayWrite(const struct stat& info) const { return allowed(info, *this, S_IWUSR); }

std::string groupName(gid_t gid) {
    if (const group* entry = ::getgrgid(gid)) return entry->gr_name;
    return std::to_string(gid);
}
