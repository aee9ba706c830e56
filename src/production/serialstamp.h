#pragma once
// A unit's serial number written into the image before it is programmed,
// at a word address of the program or data area, in one of two forms:
// - retlw: one RETLW instruction per byte of the number, most significant
//   byte first, so that firmware reads it with a computed goto; the opcode
//   is that of the chip's instruction width (12-bit 8kk, 14-bit 34kk,
//   PIC18 0Ckk), told from the program area's mask;
// - raw: the number itself in consecutive words, low part first, each word
//   holding as many bits as the area's mask.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ChipRecord;
class ChipSession;

enum class SerialFormat : std::uint8_t { kRetlw, kRaw };

struct SerialStamp {
    std::uint32_t address = 0;  // word address
    SerialFormat format = SerialFormat::kRetlw;
    int words = 4;
};

// Why the stamp does not suit the chip (UTF-8), empty when it does: the
// words must lie inside the program or the data area, retlw only in a
// program area of 12-, 14- or 16-bit instructions.
std::string serialStampError(const ChipRecord& chip, const SerialStamp& stamp);

// The largest number the stamp's words can hold on this chip (which must
// suit it).
std::uint64_t largestSerial(const ChipRecord& chip, const SerialStamp& stamp);

// The words that hold number (at most largestSerial), in address order.
std::vector<std::uint16_t> serialWords(const ChipRecord& chip, const SerialStamp& stamp, std::uint64_t number);

// A word of the image that the stamp would write over.
struct StampedWord {
    std::uint32_t address = 0;  // word address
    std::uint16_t value = 0;
};
// The first word in the stamp's place that the session's image holds of its
// own (any word but the blank one), which a stamp would silently replace;
// nullopt when the place is blank. The chip must suit the stamp.
std::optional<StampedWord> imageWordUnderStamp(const ChipSession& session, const SerialStamp& stamp);

// Writes number into the session's image (of the chip the stamp suits).
// False when the image's area could not take the words.
bool stampSerial(ChipSession& session, const SerialStamp& stamp, std::uint64_t number);

// Whether the session's image holds number in the stamp's place, as
// stampSerial wrote it.
bool imageHoldsSerial(const ChipSession& session, const SerialStamp& stamp, std::uint64_t number);
// Writes the blank word back over the stamp's place. False when the
// image's area could not take the words.
bool clearSerial(ChipSession& session, const SerialStamp& stamp);
