#pragma once
// A line's serial numbers as an operator writes them (the command line's
// --serial-at/--serial-format/--serial-words/--serial/--serial-file, the
// window's "Производство" group), checked against the chip and the image
// before any unit, by one rule for every front end. Each front end words
// the problems found in its own language and names its own controls, so a
// problem here is a kind and its particulars, never a sentence.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "production/serialnumbers.h"
#include "production/serialstamp.h"

class ChipSession;
class FileSystem;
struct ChipRecord;

// The stamp's three texts: the address as hex digits with an optional
// trailing h ("7F0h"), the format ("retlw" or "raw"; empty: retlw) and the
// number of words (1..8; empty: 4).
struct SerialStampText {
    std::string address;
    std::string format;
    std::string words;
    friend bool operator==(const SerialStampText&, const SerialStampText&) = default;
};

enum class SerialProblem : std::uint8_t {
    kNone,
    kAddress,         // the address is no hex word address
    kFormat,          // neither retlw nor raw
    kWords,           // not 1..8
    kUnsuited,        // the chip has no room for it there (detail: why, UTF-8)
    kImageWord,       // the image holds a word of its own there (word)
    kFirst,           // the first number is no number
    kTooLarge,        // the first number, or the counter file's, is larger than the words hold (largest)
    kCounterFile,     // the counter file could not be read or written (detail, UTF-8)
};

struct SerialCheck {
    SerialProblem problem = SerialProblem::kNone;
    std::string detail;
    std::optional<StampedWord> word;
    std::uint64_t largest = 0;
    explicit operator bool() const { return problem != SerialProblem::kNone; }
};

// "START": decimal digits, or hex digits with a trailing h (case alike).
std::optional<std::uint64_t> serialNumberText(const std::string& text);
// Hex digits with an optional trailing h, at most 24 bits: a word address.
std::optional<std::uint32_t> wordAddressText(const std::string& text);

// The stamp the texts describe, if it suits the chip; else the problem.
SerialCheck readSerialStamp(const SerialStampText& text, const ChipRecord& chip, SerialStamp& stamp);
// kImageWord when the session's image holds a word of its own where the
// stamp goes (the number would replace code or data).
SerialCheck checkStampPlace(const ChipSession& session, const SerialStamp& stamp);
// The numbers kept in the counter file (made from first when missing),
// their journal taken for this run, checked to fit the stamp's words.
SerialCheck openSerialCounter(FileSystem& fileSystem, const std::filesystem::path& file,
                              std::optional<std::uint64_t> first, std::uint64_t largest,
                              std::unique_ptr<SerialNumbers>& numbers);
