#include "production/serialstamp.h"

#include <bit>
#include <limits>

#include "chipdb/chiprecord.h"
#include "session/chipsession.h"
#include "text/hextext.h"

namespace {
struct AreaSpan {
    ChipSession::Area view;
    std::uint32_t start;
    std::uint32_t size;
    std::uint16_t mask;
};

// The area of the chip that holds the stamp's first word, if any.
std::optional<AreaSpan> stampArea(const ChipRecord& chip, std::uint32_t address) {
    const AreaSpan areas[] = {
        {ChipSession::kProg, chip.ProgStart, chip.hasProgArea() ? chip.ProgSize : 0, chip.ProgMask},
        {ChipSession::kData, chip.DataStart, chip.hasDataArea() ? chip.DataSize : 0, chip.DataMask},
    };
    for (const AreaSpan& area : areas)
        if (area.size != 0 && address >= area.start && address - area.start < area.size) return area;
    return std::nullopt;
}

// The RETLW opcode of the instruction width the program area's mask tells,
// without its literal; 0 for a width with no RETLW known here.
std::uint16_t retlwOpcode(std::uint16_t progMask) {
    switch (progMask) {
        case 0x0FFF: return 0x0800;  // baseline: 1000 kkkk kkkk
        case 0x3FFF: return 0x3400;  // mid-range: 11 01xx kkkk kkkk
        case 0xFFFF: return 0x0C00;  // PIC18: 0000 1100 kkkk kkkk
        default: return 0;
    }
}

int bitsPerWord(const ChipRecord& chip, const SerialStamp& stamp) {
    if (stamp.format == SerialFormat::kRetlw) return 8;
    return std::bit_width(stampArea(chip, stamp.address)->mask);
}
}  // namespace

std::string serialStampError(const ChipRecord& chip, const SerialStamp& stamp) {
    const std::string at = ValueToHex(stamp.address, 6) + "h";
    const std::optional<AreaSpan> area = stampArea(chip, stamp.address);
    if (!area) return "word address " + at + " lies in neither the program nor the data area of the chip";
    if (stamp.words < 1 || stamp.words > 8) return "the serial number takes 1 to 8 words";
    if (area->size - (stamp.address - area->start) < static_cast<std::uint32_t>(stamp.words))
        return std::to_string(stamp.words) + " words from " + at + " run past the end of the " +
               (area->view == ChipSession::kProg ? "program" : "data") + " area";
    if (stamp.format == SerialFormat::kRetlw) {
        if (area->view != ChipSession::kProg) return "retlw instructions go in the program area, not at " + at;
        if (retlwOpcode(chip.ProgMask) == 0)
            return "the chip's program words (mask " + ValueToHex(chip.ProgMask, 4) + "h) are no 12-, 14- or 16-bit instructions; use --serial-format raw";
    } else if (area->mask == 0) {
        return "the area at " + at + " holds no bits";
    }
    return {};
}

std::uint64_t largestSerial(const ChipRecord& chip, const SerialStamp& stamp) {
    const int bits = bitsPerWord(chip, stamp) * stamp.words;
    if (bits >= 64) return std::numeric_limits<std::uint64_t>::max();
    return (std::uint64_t{1} << bits) - 1;
}

std::vector<std::uint16_t> serialWords(const ChipRecord& chip, const SerialStamp& stamp, std::uint64_t number) {
    const int bits = bitsPerWord(chip, stamp);
    const std::uint64_t part = (std::uint64_t{1} << bits) - 1;
    std::vector<std::uint16_t> words(static_cast<std::size_t>(stamp.words));
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto shift = static_cast<unsigned>(bits) * static_cast<unsigned>(i);
        const auto value = static_cast<std::uint16_t>(shift >= 64 ? 0 : (number >> shift) & part);
        if (stamp.format == SerialFormat::kRaw)
            words[i] = value;  // low part first
        else
            words[words.size() - 1 - i] = static_cast<std::uint16_t>(retlwOpcode(chip.ProgMask) | value);
    }
    return words;
}

std::optional<StampedWord> imageWordUnderStamp(const ChipSession& session, const SerialStamp& stamp) {
    const std::optional<AreaSpan> span = stampArea(session.chip(), stamp.address);
    if (!span) return std::nullopt;
    const WordBuffer& image = session.area(span->view).image();
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(stamp.words); ++i) {
        const std::uint32_t index = stamp.address - span->start + i;
        if (index >= static_cast<std::uint32_t>(image.count())) break;
        const std::uint16_t word = image.data()[index];
        if (word != span->mask) return StampedWord{stamp.address + i, word};
    }
    return std::nullopt;
}

namespace {
// Writes words into the stamp's place of the session's image.
bool writeStampWords(ChipSession& session, const SerialStamp& stamp, const std::vector<std::uint16_t>& words) {
    const std::optional<AreaSpan> span = stampArea(session.chip(), stamp.address);
    if (!span) return false;
    AreaImage& area = session.area(span->view);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::int64_t index = static_cast<std::int64_t>(stamp.address - span->start) + static_cast<std::int64_t>(i);
        if (index >= area.count()) return false;
        std::string shown;
        if (!area.editWord(index, ValueToHex(words[i], 4), shown) || !shown.empty()) return false;
    }
    return true;
}
}  // namespace

bool stampSerial(ChipSession& session, const SerialStamp& stamp, std::uint64_t number) {
    return writeStampWords(session, stamp, serialWords(session.chip(), stamp, number));
}

bool imageHoldsSerial(const ChipSession& session, const SerialStamp& stamp, std::uint64_t number) {
    const std::optional<AreaSpan> span = stampArea(session.chip(), stamp.address);
    if (!span) return false;
    const WordBuffer& image = session.area(span->view).image();
    const std::vector<std::uint16_t> words = serialWords(session.chip(), stamp, number);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::size_t index = stamp.address - span->start + i;
        if (index >= static_cast<std::size_t>(image.count()) || image.data()[index] != words[i]) return false;
    }
    return true;
}

bool clearSerial(ChipSession& session, const SerialStamp& stamp) {
    const std::optional<AreaSpan> span = stampArea(session.chip(), stamp.address);
    if (!span) return false;
    return writeStampWords(session, stamp, std::vector<std::uint16_t>(static_cast<std::size_t>(stamp.words), span->mask));
}
