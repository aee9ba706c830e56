#pragma once
// One chip type as stored in "DataChip.cfg", in the state file and in the
// current chip: a fixed block of 10960 bytes. The struct holds typed fields;
// fromBytes/toBytes are the only places that know the byte layout, so the
// layout never depends on the compiler's packing or the host's byte order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct ChipRecord {
    static constexpr std::size_t kSize = 10960;

    // String capacities in characters; each field takes one more byte for
    // its length.
    static constexpr std::size_t kNameCapacity = 40;
    static constexpr std::size_t kEditorLineCapacity = 70;
    static constexpr std::size_t kFunNameCapacity = 50;
    static constexpr std::size_t kParamNoteCapacity = 180;

    static constexpr std::size_t kEditorLineCount = 100;
    static constexpr std::size_t kFunCount = 16;
    static constexpr std::size_t kParamCount = 16;

    // ProgType of the record that carries the device's own firmware.
    static constexpr std::uint8_t kServiceProgType = 255;

    // Masks from this value up mean 16-bit words; below it a word is a byte.
    static constexpr std::uint16_t kWideMask = 0x0100;

    using Bytes = std::array<std::uint8_t, kSize>;

    // The key (GroupName, ChipName) lies in the first kKeySize bytes, so a
    // scan for a chip needs to read only those.
    static constexpr std::size_t kKeySize = 82;
    struct KeyView {
        std::string_view group;
        std::string_view chip;
    };
    // `bytes` holds at least kKeySize bytes and must outlive the result.
    static KeyView keyOf(std::span<const std::uint8_t> bytes);

    std::string ChipName;
    std::string GroupName;
    std::uint8_t ProgType = 0;

    std::uint32_t ProgStart = 0;
    std::uint32_t ProgSize = 0;
    std::uint16_t ProgMask = 0;

    std::uint32_t DataStart = 0;
    std::uint32_t DataSize = 0;
    std::uint16_t DataMask = 0;

    std::uint32_t IdStart = 0;
    std::uint8_t IdSize = 0;
    std::uint16_t IdMask = 0;

    std::uint32_t SignStart = 0;
    std::uint8_t SignSize = 0;
    std::uint16_t SignMask = 0;

    std::uint32_t CfgStart = 0;
    std::uint8_t CfgSize = 0;
    std::uint16_t CfgMask = 0;

    std::array<std::string, kEditorLineCount> EditorLines{};
    std::array<std::string, kFunCount> FunNames{};
    std::array<std::uint8_t, kParamCount> ParamCodes{};
    std::array<std::string, kParamCount> ParamNotes{};

    // Never fails: an over-long length byte is read as the field's capacity,
    // so no string takes bytes of the next field.
    static ChipRecord fromBytes(std::span<const std::uint8_t, kSize> bytes);
    // Texts longer than their capacity are cut; reserved bytes and the unused
    // tail of each string field are zero.
    Bytes toBytes() const;

    // The program and data sizes are tested as signed numbers, as the device
    // steps do: a size of 0x80000000 or more is no area.
    bool hasProgArea() const { return static_cast<std::int32_t>(ProgSize) > 0; }
    bool hasDataArea() const { return static_cast<std::int32_t>(DataSize) > 0; }
    bool hasIdArea() const { return IdSize != 0; }
    bool hasSignArea() const { return SignSize != 0; }
    bool hasCfgArea() const { return CfgSize != 0; }
    bool isService() const { return ProgType == kServiceProgType; }
    // "GROUP/NAME" (Windows-1251): the chip as the command line takes it and
    // the production log and messages name it.
    std::string qualifiedName() const { return qualifiedChipName(GroupName, ChipName); }
    static std::string qualifiedChipName(std::string_view group, std::string_view chip) {
        return std::string(group) + "/" + std::string(chip);
    }

    static constexpr bool isWideMask(std::uint16_t mask) { return mask >= kWideMask; }

    // Words are addressed by six hex digits wherever they are exchanged
    // (DataText), so no area may reach past this word address, and no area
    // can hold more words than that.
    static constexpr std::uint32_t kLastWordAddress = 0xFFFFFF;
    static constexpr std::uint32_t kMaxAreaWords = kLastWordAddress + 1;

    // Empty for a record whose areas can be set up; otherwise a message for
    // the operator (Windows-1251) naming the chip, the first bad area and its
    // fault: a negative program or data size, more than kMaxAreaWords words,
    // or an area running past kLastWordAddress. Absent areas are not checked.
    // Records from files are checked before their areas are allocated.
    std::string areaError() const;

    // Field-wise equality; two records read from bytes are equal exactly when
    // their significant bytes are.
    friend bool operator==(const ChipRecord&, const ChipRecord&) = default;
};

// Byte offsets of the fields inside the 10960-byte block.
namespace chiplayout {
inline constexpr std::size_t kChipName = 0;
inline constexpr std::size_t kGroupName = 41;
inline constexpr std::size_t kProgType = 82;
inline constexpr std::size_t kProgStart = 84;
inline constexpr std::size_t kProgSize = 88;
inline constexpr std::size_t kProgMask = 92;
inline constexpr std::size_t kDataStart = 96;
inline constexpr std::size_t kDataSize = 100;
inline constexpr std::size_t kDataMask = 104;
inline constexpr std::size_t kIdStart = 108;
inline constexpr std::size_t kIdSize = 112;
inline constexpr std::size_t kIdMask = 114;
inline constexpr std::size_t kSignStart = 116;
inline constexpr std::size_t kSignSize = 120;
inline constexpr std::size_t kSignMask = 122;
inline constexpr std::size_t kCfgStart = 124;
inline constexpr std::size_t kCfgSize = 128;
inline constexpr std::size_t kCfgMask = 130;
inline constexpr std::size_t kEditorLines = 132;
inline constexpr std::size_t kFunNames = 7232;
inline constexpr std::size_t kParamCodes = 8048;
inline constexpr std::size_t kParamNotes = 8064;

inline constexpr std::size_t kNameStride = ChipRecord::kNameCapacity + 1;
inline constexpr std::size_t kEditorLineStride = ChipRecord::kEditorLineCapacity + 1;
inline constexpr std::size_t kFunNameStride = ChipRecord::kFunNameCapacity + 1;
inline constexpr std::size_t kParamNoteStride = ChipRecord::kParamNoteCapacity + 1;

// Each field starts where the previous one ends, plus the reserved bytes that
// keep the next integer aligned.
static_assert(kGroupName == kChipName + kNameStride);
static_assert(kProgType == kGroupName + kNameStride);
static_assert(kProgType == ChipRecord::kKeySize);
static_assert(kProgStart == kProgType + 1 + 1);
static_assert(kProgSize == kProgStart + 4);
static_assert(kProgMask == kProgSize + 4);
static_assert(kDataStart == kProgMask + 2 + 2);
static_assert(kDataSize == kDataStart + 4);
static_assert(kDataMask == kDataSize + 4);
static_assert(kIdStart == kDataMask + 2 + 2);
static_assert(kIdSize == kIdStart + 4);
static_assert(kIdMask == kIdSize + 1 + 1);
static_assert(kSignStart == kIdMask + 2);
static_assert(kSignSize == kSignStart + 4);
static_assert(kSignMask == kSignSize + 1 + 1);
static_assert(kCfgStart == kSignMask + 2);
static_assert(kCfgSize == kCfgStart + 4);
static_assert(kCfgMask == kCfgSize + 1 + 1);
static_assert(kEditorLines == kCfgMask + 2);
static_assert(kFunNames == kEditorLines + ChipRecord::kEditorLineCount * kEditorLineStride);
static_assert(kParamCodes == kFunNames + ChipRecord::kFunCount * kFunNameStride);
static_assert(kParamNotes == kParamCodes + ChipRecord::kParamCount);
static_assert(kParamNotes + ChipRecord::kParamCount * kParamNoteStride == ChipRecord::kSize);
}  // namespace chiplayout
