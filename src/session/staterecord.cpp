#include "session/staterecord.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "files/filesystem.h"
#include "files/scratchfile.h"
#include "text/cp1251.h"

namespace {

// Offsets inside the record and inside the settings block.
constexpr std::size_t kConfigTextAt = ChipRecord::kSize;
constexpr std::size_t kDirectoryAt = kConfigTextAt + StateRecord::kTextCapacity + 1;
constexpr std::size_t kSettingsAt = kDirectoryAt + StateRecord::kTextCapacity + 1;
static_assert(kSettingsAt + OperatorSettings::kSize == StateRecord::kSize);

constexpr std::size_t kUserJobStepsAt = 4;
constexpr std::size_t kReservedAt = 10;
constexpr std::size_t kLastChipIndexAt = 12;
constexpr std::size_t kLastGroupIndexAt = 16;

std::int32_t readI32(const std::uint8_t* at) {
    const std::uint32_t v = static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                            static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
    return static_cast<std::int32_t>(v);
}

void writeI32(std::uint8_t* at, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A length-prefixed text of 255 characters at most; the length byte cannot
// exceed the capacity, so any byte is a valid length.
std::string readText(const std::uint8_t* at) { return {reinterpret_cast<const char*>(at + 1), at[0]}; }

void writeText(std::uint8_t* at, const std::string& text) {
    const std::size_t length = std::min(text.size(), StateRecord::kTextCapacity);
    at[0] = static_cast<std::uint8_t>(length);
    std::copy_n(text.begin(), length, at + 1);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

OperatorSettings OperatorSettings::defaults() {
    OperatorSettings s;
    s.PortNumber = 1;
    s.AskBeforeRead = 1;
    s.AskBeforeProgram = 1;
    s.ShowReport = 1;
    return s;
}

OperatorSettings OperatorSettings::fromBytes(std::span<const std::uint8_t, kSize> bytes) {
    OperatorSettings s;
    s.PortNumber = bytes[0];
    s.AskBeforeRead = bytes[1];
    s.AskBeforeProgram = bytes[2];
    s.ShowReport = bytes[3];
    std::copy_n(bytes.begin() + kUserJobStepsAt, s.UserJobSteps.size(), s.UserJobSteps.begin());
    std::copy_n(bytes.begin() + kReservedAt, s.Reserved.size(), s.Reserved.begin());
    s.LastChipIndex = readI32(bytes.data() + kLastChipIndexAt);
    s.LastGroupIndex = readI32(bytes.data() + kLastGroupIndexAt);
    return s;
}

std::array<std::uint8_t, OperatorSettings::kSize> OperatorSettings::toBytes() const {
    std::array<std::uint8_t, kSize> bytes{};
    bytes[0] = PortNumber;
    bytes[1] = AskBeforeRead;
    bytes[2] = AskBeforeProgram;
    bytes[3] = ShowReport;
    std::copy(UserJobSteps.begin(), UserJobSteps.end(), bytes.begin() + kUserJobStepsAt);
    std::copy(Reserved.begin(), Reserved.end(), bytes.begin() + kReservedAt);
    writeI32(bytes.data() + kLastChipIndexAt, LastChipIndex);
    writeI32(bytes.data() + kLastGroupIndexAt, LastGroupIndex);
    return bytes;
}

StateRecord StateRecord::defaults() {
    StateRecord r;
    r.settings = OperatorSettings::defaults();
    return r;
}

StateRecord StateRecord::fromBytes(std::span<const std::uint8_t, kSize> bytes) {
    StateRecord r;
    std::copy_n(bytes.begin(), ChipRecord::kSize, r.chip.begin());
    r.configText = readText(bytes.data() + kConfigTextAt);
    r.directory = readText(bytes.data() + kDirectoryAt);
    r.settings = OperatorSettings::fromBytes(bytes.subspan<kSettingsAt, OperatorSettings::kSize>());
    return r;
}

std::array<std::uint8_t, StateRecord::kSize> StateRecord::toBytes() const {
    std::array<std::uint8_t, kSize> bytes{};
    std::copy(chip.begin(), chip.end(), bytes.begin());
    writeText(bytes.data() + kConfigTextAt, configText);
    writeText(bytes.data() + kDirectoryAt, directory);
    const auto s = settings.toBytes();
    std::copy(s.begin(), s.end(), bytes.begin() + kSettingsAt);
    return bytes;
}

std::optional<StateRecord> readStateFile(std::string_view path) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(cp1251::toFsPath(path).c_str(), "rb"));
    if (!file) return std::nullopt;
    std::array<std::uint8_t, StateRecord::kSize> bytes{};
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return std::nullopt;
    return StateRecord::fromBytes(bytes);
}

bool writeStateFile(std::string_view path, const StateRecord& record) {
    return writeStateFile(platformFileSystem(), path, record);
}

bool writeStateFile(FileSystem& fileSystem, std::string_view path, const StateRecord& record) {
    const std::filesystem::path target = cp1251::toFsPath(path);
    std::filesystem::path scratchPath = target;
    scratchPath += ".new";
    ScratchFile scratch(fileSystem, scratchPath, target);
    const auto bytes = record.toBytes();
    return scratch.create() && scratch.write(bytes) && scratch.commit();
}
