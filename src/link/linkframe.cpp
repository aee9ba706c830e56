/*
 * Converts between hex text and the raw frames on the line. BuildFrame assembles a frame and puts
 * it through TestFrame before handing it over. ParseFrame runs the same test before it takes code
 * and data apart, so both directions keep one set of rules.
 */
#include "link/linkframe.h"

#include "text/hextext.h"

std::uint8_t FrameChecksum(std::string_view bytes) {
    unsigned sum = 0;
    for (const char c : bytes) sum += static_cast<unsigned char>(c);
    return static_cast<std::uint8_t>(sum);
}

std::uint8_t BuildFrame(std::uint8_t code, std::string_view dataHex, FrameBytes& frame) {
    frame.clear();
    if (dataHex.size() % 2 != 0) return kBuildOddLength;
    // Built aside, so that a bad digit found halfway leaves the caller's frame empty.
    FrameBytes built;
    built.reserve(kFrameOverhead + dataHex.size() / 2);
    built += kFrameStart;
    built += static_cast<char>((dataHex.size() / 2) & 0xFF);
    built += static_cast<char>(code);
    for (std::size_t i = 0; i < dataHex.size(); i += 2) {
        const int high = HexDigitValue(dataHex[i]);
        const int low = HexDigitValue(dataHex[i + 1]);
        if (high < 0 || low < 0) return kBuildNotHex;
        built += static_cast<char>(high * 16 + low);
    }
    // Summed before it is appended: code 0x23 without data becomes 1B 00 23 3E.
    built += static_cast<char>(FrameChecksum(built));
    // The length byte wraps above 251 data bytes, so the frame no longer
    // describes itself; the test is what refuses it.
    if (TestFrame(built) != kFrameValid) return kBuildTooLong;
    frame = std::move(built);
    return kBuildOk;
}

std::uint8_t TestFrame(std::string_view bytes) {
    if (bytes.size() < kFrameOverhead) return kFrameTooShort;
    if (bytes[0] != kFrameStart) return kFrameNoStart;
    // 251 data bytes give 255, which matches; 252 give 256 % 256 = 0, a size the first check has
    // already ruled out.
    const std::size_t expected = (static_cast<unsigned char>(bytes[1]) + kFrameOverhead) % 256;
    if (bytes.size() != expected) return kFrameBadLength;
    const auto checksum = static_cast<std::uint8_t>(bytes.back());
    if (FrameChecksum(bytes.substr(0, bytes.size() - 1)) != checksum) return kFrameBadChecksum;
    return kFrameValid;
}

std::uint8_t ParseFrame(std::string_view bytes, std::uint8_t& code, std::string& dataHex) {
    dataHex.clear();
    const std::uint8_t test = TestFrame(bytes);
    if (test != kFrameValid) return test;
    // Written only once the frame has passed, so a failed parse leaves the caller's code as it
    // was.
    code = static_cast<std::uint8_t>(bytes[2]);
    dataHex = FrameToHex(bytes.substr(3, bytes.size() - kFrameOverhead));
    return kFrameValid;
}

std::string FrameToHex(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) AppendHex(out, static_cast<unsigned char>(c), 2);
    return out;
}
