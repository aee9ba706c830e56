#pragma once
// The data of a "Data" frame: one block of area words. Three bytes of the
// first word's address (most significant first), a format byte, then the
// words: format 1 carries the low byte of each word, format 2 the high byte
// then the low byte. Both sides of the codec speak hex text; the host side is
// a DataText.

#include <cstdint>
#include <string>
#include <string_view>

#include "text/hextext.h"

inline constexpr int kBlockFormatByte = 1;
inline constexpr int kBlockFormatWord = 2;
// Address and format: 3 + 1 bytes.
inline constexpr std::size_t kBlockHeaderDigits = 8;

// False for a format other than 1 or 2, or a text that is no DataText. In
// format 1 the high byte of each word is dropped without being looked at.
bool EncodeBlock(std::string_view dataText, int format, std::string& payloadHex);
// The DataText of the block, upper case; false for a payload that is not one.
bool DecodeBlock(std::string_view payloadHex, DataText& dataText);
