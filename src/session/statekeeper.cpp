#include "session/statekeeper.h"

#include <filesystem>
#include <system_error>

#include "config/configgrid.h"
#include "text/cp1251.h"

namespace {

// At most this many configuration words go into the record; their DataText
// (6 + 4 per word digits) stays well inside the text's 255 characters.
constexpr int kStoredConfigWords = 50;

bool changeDirectory(std::string_view directory) {
    if (directory.empty()) return false;
    std::error_code error;
    std::filesystem::current_path(cp1251::toFsPath(directory), error);
    return !error;
}

}  // namespace

void RestoreState(ShellState& state, StateHost& host) {
    // Without its start-up directory the program cannot know which state
    // file is its own; the window keeps its start-up state.
    if (!changeDirectory(state.StartupDirectory)) return;
    const std::optional<StateRecord> stored = readStateFile(StateRecord::kFileName);
    ApplyStateRecord(state, host, stored ? *stored : StateRecord::defaults());
}

void ApplyStateRecord(ShellState& state, StateHost& host, const StateRecord& record) {
    ChipRecord chip = ChipRecord::fromBytes(record.chip);
    // A damaged or hostile record could ask for areas of gigabytes; it is
    // refused before any area is allocated, and the program starts with no
    // chip, as on a first run.
    const std::string rejection = chip.areaError();
    if (!rejection.empty()) chip = ChipRecord{};

    try {
        host.applyChip(chip);
    } catch (...) {
        // The window reports its own set-up failures; the restore goes on.
    }
    if (!rejection.empty()) host.rejectedChip(rejection);

    if (ConfigGrid* grid = state.session.presentConfig(); grid != nullptr && !record.configText.empty()) {
        // Text that no longer fits the chip fails; the grid then keeps the
        // words the chip's set-up gave it.
        bool outside = false;
        grid->placeWords(record.configText, outside);
    }

    changeDirectory(record.directory);

    state.settings = record.settings;
    if (state.settings.PortNumber == 0 || state.settings.PortNumber > 10) state.settings.PortNumber = 1;
    host.openPort(state.settings.PortNumber);
}

StateRecord BuildStateRecord(ShellState& state, std::string_view directory) {
    StateRecord record;
    record.chip = state.session.chip().toBytes();
    if (ConfigGrid* grid = state.session.presentConfig()) {
        grid->beginReading();
        bool done = false;
        record.configText = grid->readWords(kStoredConfigWords, done);
        if (record.configText.size() > StateRecord::kTextCapacity) record.configText.resize(StateRecord::kTextCapacity);
    }
    record.directory = directory.substr(0, StateRecord::kTextCapacity);
    record.settings = state.settings;
    return record;
}

void SaveState(ShellState& state) {
    std::error_code error;
    const std::filesystem::path lastDirectory = std::filesystem::current_path(error);
    const std::string directory = error ? std::string() : cp1251::fromFsPath(lastDirectory);
    if (!changeDirectory(state.StartupDirectory)) return;
    writeStateFile(StateRecord::kFileName, BuildStateRecord(state, directory));
}
