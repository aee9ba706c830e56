#pragma once
// The state file "Brisel18.ini": one 11492-byte record, little-endian, that
// carries the operator's working state from one run to the next, and the
// 20-byte operator settings block it ends with.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "chipdb/chiprecord.h"

class FileSystem;

struct OperatorSettings {
    static constexpr std::size_t kSize = 20;
    static constexpr int kUserJobStepCount = 6;

    std::uint8_t PortNumber = 0;
    std::uint8_t AskBeforeRead = 0;
    std::uint8_t AskBeforeProgram = 0;
    std::uint8_t ShowReport = 0;
    std::array<std::uint8_t, kUserJobStepCount> UserJobSteps{};
    // Never interpreted; written back as read.
    std::array<std::uint8_t, 2> Reserved{};
    std::int32_t LastChipIndex = 0;
    std::int32_t LastGroupIndex = 0;

    // The settings of a run without a state file: COM1, all three options on.
    static OperatorSettings defaults();

    static OperatorSettings fromBytes(std::span<const std::uint8_t, kSize> bytes);
    std::array<std::uint8_t, kSize> toBytes() const;

    friend bool operator==(const OperatorSettings&, const OperatorSettings&) = default;
};

struct StateRecord {
    static constexpr std::size_t kSize = 11492;
    static constexpr std::size_t kTextCapacity = 255;
    static constexpr std::string_view kFileName = "Brisel18.ini";

    // Kept as the file's bytes so that the chip round-trips byte for byte.
    ChipRecord::Bytes chip{};
    // DataText of at most 50 configuration words; empty when there are none.
    std::string configText;
    // The working directory when the main window closed (Windows-1251).
    std::string directory;
    OperatorSettings settings;

    // The record of a first run: zero chip, empty texts, default settings.
    static StateRecord defaults();

    static StateRecord fromBytes(std::span<const std::uint8_t, kSize> bytes);
    // Texts longer than 255 characters are cut.
    std::array<std::uint8_t, kSize> toBytes() const;
};

// The record in the file, or nullopt for a missing file, a file shorter than
// one record or a read error; bytes past the record are ignored.
std::optional<StateRecord> readStateFile(std::string_view path);
// Writes through a scratch file beside the target ("Brisel18.ini.new") and
// renames it over, so the old file stays whole unless the new one is
// complete and on disk. The second form lets a test make any step fail.
bool writeStateFile(std::string_view path, const StateRecord& record);
bool writeStateFile(FileSystem& fileSystem, std::string_view path, const StateRecord& record);
