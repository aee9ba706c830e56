#pragma once
// Typing a configuration word: four hex digits in an edit box.

#include <optional>
#include <string>
#include <string_view>

// The character a key puts into the box: hex digits in upper case and
// backspace (8); 0 when the key is refused.
char HexEntryKey(char key);

// The text the box must show instead of text, or nullopt when text stands.
// Text is read from its last character backwards, so a non-hex character (a
// paste) keeps the value of the digits after it, and a fifth digit pushes the
// first one out: both come back as four upper-case digits.
std::optional<std::string> HexEntryFix(std::string_view text);
