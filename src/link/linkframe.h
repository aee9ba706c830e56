#pragma once
// The frame every exchange with the device travels in ("СЕ" in the program's
// messages): 0x1B, data length N, function code, N data bytes, and the sum of
// all preceding bytes modulo 256. No terminator and no escaping, so 0x1B is
// an ordinary byte anywhere after the first. Above the codec, frame data are
// hex text, two digits per byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Raw bytes on the line, one char per byte.
using FrameBytes = std::string;

inline constexpr char kFrameStart = 0x1B;
inline constexpr std::size_t kFrameOverhead = 4;
inline constexpr std::size_t kMaxFrameData = 251;
inline constexpr std::size_t kMaxFrameSize = kMaxFrameData + kFrameOverhead;

enum BuildFrameResult : std::uint8_t {
    kBuildOk = 0,
    kBuildNotHex = 1,
    kBuildOddLength = 2,
    kBuildTooLong = 5,
};

enum TestFrameResult : std::uint8_t {
    kFrameValid = 0,
    kFrameBadChecksum = 1,
    kFrameBadLength = 2,
    kFrameNoStart = 3,
    kFrameTooShort = 4,
    kFrameFailure = 5,
};

// On a result other than kBuildOk, frame is left empty.
std::uint8_t BuildFrame(std::uint8_t code, std::string_view dataHex, FrameBytes& frame);
// The checks run in the order of the result codes from the bottom up, so
// fewer than 4 bytes is kFrameTooShort whatever the first byte.
std::uint8_t TestFrame(std::string_view bytes);
// dataHex is upper case, empty for a frame without data.
std::uint8_t ParseFrame(std::string_view bytes, std::uint8_t& code, std::string& dataHex);
std::string FrameToHex(std::string_view bytes);

// Sum of the bytes modulo 256: the checksum of a frame without its last byte.
std::uint8_t FrameChecksum(std::string_view bytes);
