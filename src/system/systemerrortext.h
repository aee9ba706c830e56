#pragma once
// The system's reasons (errno) in the operator's words. The C library gives
// them in English, and an operator reading the debug window or a port's
// message should not have to; these are the reasons a serial port, its
// lock and its files meet, each a short Russian text in Windows-1251. Any
// other number keeps the system's own text, with its number so that it can
// still be looked up.

#include <optional>
#include <string>
#include <string_view>

// "ресурс временно недоступен" for EAGAIN; for a number without a text of
// its own, strerror's followed by " (errno N)". Lower case, to follow a
// colon or stand in parentheses.
std::string systemErrorText(int error);

// The number whose strerror text is text exactly, for a library that hands
// out only that text (Qt SerialPort's errorString); nullopt for any other
// text, one of this program's own among them.
std::optional<int> systemErrorNumber(std::string_view text);
