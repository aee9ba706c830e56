// Arbitrary 11492-byte state records through the restore's model path: the
// chip's areas are checked, the chip is applied to real area and
// configuration models as the main window applies it (areas set up, the
// grid built from the trimmed editor lines), the stored configuration text
// goes into the grid, the working directory and the settings are taken
// over. Then the record the save would write must read back as itself.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "session/statekeeper.h"
#include "statehost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The restore changes the working directory; libFuzzer writes its
    // findings relative to the one it started in.
    static const std::filesystem::path home = std::filesystem::current_path();

    std::array<std::uint8_t, StateRecord::kSize> bytes{};
    std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
    const StateRecord record = StateRecord::fromBytes(bytes);

    ShellState state;
    FakeStateHost host(state);
    ApplyStateRecord(state, host, record);

    if (host.openedPorts.size() != 1 || host.openedPorts[0] < 1 || host.openedPorts[0] > 10) std::abort();
    if (!state.session.chip().areaError().empty()) std::abort();
    if (host.rejections.empty() != (state.session.chip() == ChipRecord::fromBytes(record.chip))) std::abort();

    const auto saved = BuildStateRecord(state, record.directory).toBytes();
    if (StateRecord::fromBytes(saved).toBytes() != saved) std::abort();

    std::filesystem::current_path(home);
    return 0;
}
