#include "files/linktarget.h"

#include <system_error>

namespace {

bool isLink(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
}

// As many links in a row as the kernel follows (MAXSYMLINKS on Linux).
constexpr int kMaxLinkHops = 40;

}  // namespace

std::filesystem::path linkTarget(const std::filesystem::path& path) {
    if (!isLink(path)) return path;
    // Followed by hand rather than by canonical(), which fails once the
    // last link dangles: the file it names is the one to make.
    std::filesystem::path resolved = path;
    for (int hops = 0; isLink(resolved); ++hops) {
        std::error_code error;
        const std::filesystem::path next = std::filesystem::read_symlink(resolved, error);
        if (error || hops == kMaxLinkHops) return path;
        resolved = next.is_absolute() ? next : resolved.parent_path() / next;
    }
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(resolved, error);
    return error ? path : canonical;
}
