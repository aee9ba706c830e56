#pragma once
// Who is asking for a device, as the kernel's permission check sees it.
// Group membership has two sides on Linux: the groups this process carries
// (fixed at login, what an open is checked against) and the group database
// (/etc/group), which "usermod -aG" changes at once but which reaches a
// process only through a new login. An operator just added to "dialout" is
// in the second and not yet in the first, and is told so.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

struct UserIdentity {
    uid_t uid = 0;
    std::string name;
    // The groups of this process, the primary one among them.
    std::vector<gid_t> groups;
    // The groups the database gives the user, primary included: what the
    // next login brings.
    std::vector<gid_t> databaseGroups;

    // This process's effective user and groups; the database's groups of
    // that user.
    static UserIdentity current();

    bool inGroupNow(gid_t gid) const;
    bool inGroupAfterLogin(gid_t gid) const;
    // Whether the permission bits of info let this identity read and write
    // (root always may), as open(O_RDWR) would decide.
    bool mayReadWrite(const struct stat& info) const;
    // Whether they let it write, as for a sysfs attribute.
    bool mayWrite(const struct stat& info) const;
};

// The group's name from the database, or its number when it has none.
std::string groupName(gid_t gid);
