#pragma once
// Where an installed program keeps its files. Run from its build folder,
// the program keeps "DataChip.cfg" and "Brisel18.ini" in the folder it is
// started in, as it always has. Installed (cmake --install, the Debian
// package), its executable sits in PREFIX/bin beside the chip library in
// PREFIX/share/brisel18, in folders the user may not write; its start-up
// folder is then the user's data folder, $XDG_DATA_HOME/brisel18
// (~/.local/share/brisel18), and a first run there starts from a copy of
// the installed chip library instead of asking to make an empty one.
//
// Standard C++ only: the executable's path and the environment are
// parameters, so a test plays an installed tree in a scratch folder.

#include <filesystem>
#include <optional>
#include <string>

struct InstalledLayout {
    // PREFIX/share/brisel18/DataChip.cfg: the starter chips with the
    // imported ones, as "chipdb merge" makes the first database of a run
    // from the build folder. Its presence is what tells an installed
    // program.
    std::filesystem::path library;
    std::filesystem::path dataFolder;

    // The folders of the user's files, from the environment (the program's
    // only reading of it): XDG_DATA_HOME, else HOME/.local/share.
    struct Environment {
        std::string xdgDataHome;
        std::string home;
        static Environment current();
    };
};

// The layout of an executable at executable (links followed); nullopt when
// it is not installed, or when the environment names no home.
std::optional<InstalledLayout> installedLayout(const std::filesystem::path& executable,
                                               const InstalledLayout::Environment& environment =
                                                   InstalledLayout::Environment::current());

// Makes the data folder, copies the library in as "DataChip.cfg" when the
// folder has none (whole or not at all) and its facts file beside it when
// the folder's is missing or older, and makes the folder the working
// directory. False, with the reason, when the folder cannot be made or
// entered; the working directory is then unchanged. A failed copy is not
// fatal: the program then asks, as on any first run.
bool enterDataFolder(const InstalledLayout& layout, std::string& error);
