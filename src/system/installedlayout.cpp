#include "system/installedlayout.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#include "files/filesystem.h"
#include "files/scratchfile.h"

namespace fs = std::filesystem;

namespace {
// The copy goes to a scratch file beside the target first: a run that
// ends halfway leaves no half database for the next to load.
bool copyWhole(const fs::path& from, const fs::path& to) {
    FileSystem& files = platformFileSystem();
    const auto source = files.openRead(from);
    if (!source) return false;
    const std::int64_t size = source->size();
    if (size < 0) return false;
    ScratchFile scratch(files, fs::path(to).concat(".new"), to);
    const File::Piece whole{0, static_cast<std::uint64_t>(size)};
    return scratch.create() && scratch.copyFrom(*source, std::span(&whole, 1)) == size && scratch.commit();
}
}  // namespace

InstalledLayout::Environment InstalledLayout::Environment::current() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    return {data != nullptr ? data : "", home != nullptr ? home : ""};
}

std::optional<InstalledLayout> installedLayout(const fs::path& executable,
                                               const InstalledLayout::Environment& environment) {
    std::error_code error;
    const fs::path real = fs::canonical(executable, error);
    if (error || real.parent_path().filename() != "bin") return std::nullopt;
    InstalledLayout layout;
    layout.library = real.parent_path().parent_path() / "share/brisel18/DataChip.cfg";
    if (!fs::is_regular_file(layout.library, error)) return std::nullopt;
    // The XDG rule: a relative XDG_DATA_HOME is to be ignored.
    if (!environment.xdgDataHome.empty() && fs::path(environment.xdgDataHome).is_absolute())
        layout.dataFolder = fs::path(environment.xdgDataHome) / "brisel18";
    else if (!environment.home.empty())
        layout.dataFolder = fs::path(environment.home) / ".local/share/brisel18";
    else
        return std::nullopt;
    return layout;
}

bool enterDataFolder(const InstalledLayout& layout, std::string& error) {
    std::error_code code;
    fs::create_directories(layout.dataFolder, code);
    if (code) {
        error = layout.dataFolder.string() + ": " + code.message();
        return false;
    }
    const fs::path database = layout.dataFolder / "DataChip.cfg";
    if (!fs::exists(database, code)) copyWhole(layout.library, database);
    // The chips' device IDs and calibration words beside it: not the
    // operator's to edit, so a newer installed library's replace them, and a
    // database copied before they were installed gets them.
    const fs::path libraryFacts = fs::path(layout.library).replace_extension(".facts");
    const fs::path facts = layout.dataFolder / "DataChip.facts";
    if (fs::exists(libraryFacts, code) &&
        (!fs::exists(facts, code) || fs::last_write_time(facts, code) < fs::last_write_time(libraryFacts, code)))
        copyWhole(libraryFacts, facts);
    fs::current_path(layout.dataFolder, code);
    if (code) {
        error = layout.dataFolder.string() + ": " + code.message();
        return false;
    }
    return true;
}
