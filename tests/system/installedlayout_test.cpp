// The start-up folder of an installed program: a scratch folder plays the
// install prefix (PREFIX/bin beside PREFIX/share/brisel18) and the user's
// home. A program outside such a tree, as in its build folder, keeps the
// folder it was started in.

#include <gtest/gtest.h>

#include <chrono>

#include <filesystem>

#include "system/installedlayout.h"
#include "scratchdir.h"

namespace fs = std::filesystem;

namespace {
// PREFIX/bin/brisel18 and, when library holds something, the installed
// chip library.
fs::path install(const ScratchDir& dir, const std::string& library) {
    const fs::path prefix = dir.file("prefix");
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/brisel18");
    ScratchDir::write((prefix / "bin/brisel18").string(), "");
    if (!library.empty()) ScratchDir::write((prefix / "share/brisel18/DataChip.cfg").string(), library);
    return prefix / "bin/brisel18";
}

class WorkingDirectory {
public:
    WorkingDirectory() : m_saved(fs::current_path()) {}
    ~WorkingDirectory() { fs::current_path(m_saved); }

private:
    fs::path m_saved;
};
}  // namespace

TEST(InstalledLayout, WhereTheProgramKeepsItsFiles) {
    ScratchDir dir;
    const fs::path installed = install(dir, "library");
    fs::create_directories(dir.file("build/src/app"));
    ScratchDir::write(dir.file("build/src/app/brisel18"), "");
    fs::create_symlink(installed, dir.file("link-to-brisel18"));
    const std::string home = dir.file("home");
    const struct {
        const char* name;
        std::string executable;
        InstalledLayout::Environment environment;
        std::optional<fs::path> dataFolder;  // nullopt: not installed
    } cases[] = {
        {"installed, home", installed.string(), {"", home}, fs::path(home) / ".local/share/brisel18"},
        {"installed, XDG_DATA_HOME", installed.string(), {dir.file("data"), home}, fs::path(dir.file("data/brisel18"))},
        {"relative XDG_DATA_HOME is ignored", installed.string(), {"data", home}, fs::path(home) / ".local/share/brisel18"},
        {"reached by a link", dir.file("link-to-brisel18"), {"", home}, fs::path(home) / ".local/share/brisel18"},
        {"no home at all", installed.string(), {"", ""}, std::nullopt},
        {"build folder", dir.file("build/src/app/brisel18"), {"", home}, std::nullopt},
        {"missing executable", dir.file("prefix/bin/gone"), {"", home}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout = installedLayout(c.executable, c.environment);
        ASSERT_EQ(layout.has_value(), c.dataFolder.has_value());
        if (!layout) continue;
        EXPECT_EQ(layout->dataFolder, *c.dataFolder);
        EXPECT_EQ(layout->library, fs::canonical(dir.file("prefix/share/brisel18/DataChip.cfg")));
    }
    // Without the library the tree is no installed program's.
    fs::remove(dir.file("prefix/share/brisel18/DataChip.cfg"));
    EXPECT_FALSE(installedLayout(installed, {"", home}));
}

// The first run starts from a copy of the library; later runs keep the
// database as the operator's edits left it. The chips' facts (device IDs,
// calibration words) come with the library, also to a database copied
// before there were any, and a newer library's replace the copy's: they
// are not the operator's to edit.
TEST(InstalledLayout, FirstRunCopiesTheLibraryLaterRunsKeepTheirOwnButTakeNewerFacts) {
    ScratchDir dir;
    WorkingDirectory restored;
    const auto layout = installedLayout(install(dir, "the installed library"), {"", dir.file("home")});
    ASSERT_TRUE(layout);
    std::string error;
    ASSERT_TRUE(enterDataFolder(*layout, error)) << error;
    EXPECT_EQ(fs::current_path(), layout->dataFolder);
    EXPECT_EQ(ScratchDir::read("DataChip.cfg"), "the installed library");
    EXPECT_FALSE(fs::exists("DataChip.cfg.new"));
    EXPECT_FALSE(fs::exists("DataChip.facts"));

    ScratchDir::write("DataChip.cfg", "edited by the operator");
    const fs::path libraryFacts = fs::path(layout->library).replace_extension(".facts");
    ScratchDir::write(libraryFacts.string(), "facts 1");
    fs::current_path(dir.file(""));
    ASSERT_TRUE(enterDataFolder(*layout, error)) << error;
    EXPECT_EQ(ScratchDir::read((layout->dataFolder / "DataChip.cfg").string()), "edited by the operator");
    EXPECT_EQ(ScratchDir::read("DataChip.facts"), "facts 1");

    ScratchDir::write(libraryFacts.string(), "facts 2");
    fs::last_write_time(libraryFacts, fs::last_write_time("DataChip.facts") + std::chrono::seconds(5));
    ASSERT_TRUE(enterDataFolder(*layout, error)) << error;
    EXPECT_EQ(ScratchDir::read("DataChip.facts"), "facts 2");
    EXPECT_EQ(ScratchDir::read("DataChip.cfg"), "edited by the operator");
}

TEST(InstalledLayout, ADataFolderThatCannotBeMadeLeavesTheWorkingDirectory) {
    ScratchDir dir;
    WorkingDirectory restored;
    // A file where the data folder's parent should be.
    ScratchDir::write(dir.file("home"), "");
    const auto layout = installedLayout(install(dir, "library"), {"", dir.file("home")});
    ASSERT_TRUE(layout);
    const fs::path before = fs::current_path();
    std::string error;
    EXPECT_FALSE(enterDataFolder(*layout, error));
    EXPECT_NE(error.find(layout->dataFolder.string()), std::string::npos) << error;
    EXPECT_EQ(fs::current_path(), before);
}
