#pragma once
// The caption an imported option shows in the configuration editor. gputils
// describes an option twice: by its short name (_CP_OFF, _FOSC_ECM,
// _WDTPS_32768) and by a long English comment ("Program memory code
// protection is disabled"). An editor line leaves some 30 characters for
// the option, and the configuration panel shows fewer still, so the
// comment cut to fit read as "Program memory code protection is disab".
// The caption is built from the short name instead, in the program's
// words for on and off, with the figures of the comment that the name
// lacks (a frequency, a voltage, a ratio, an address range); the comment
// itself stays the option's description.

#include <string>
#include <string_view>

// "Вкл" for ON (EN, ENABLE, ENABLED), "Выкл" for OFF (DIS, DISABLE,
// DISABLED), in Windows-1251; empty for any other value.
std::string_view onOffCaption(std::string_view valueName);

// The figures of a comment worth a caption, written short: "1:32768",
// "0.5-4 MHz", "2.5V", "000h-7FFh"; empty when it has none.
std::string commentFigures(std::string_view comment);

// The caption of an option from its value name (what its equate's name
// adds to the field's: "ECM" of _FOSC_ECM, "OFF" of _CP_OFF) and its
// comment, at most room characters long; Windows-1251. Empty when neither
// gives a caption that fits.
std::string optionCaption(std::string_view valueName, std::string_view comment, std::size_t room);
