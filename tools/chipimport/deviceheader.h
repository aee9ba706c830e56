#pragma once
// The configuration part of a gputils processor header (p16f628a.inc ...):
// the addresses of the configuration registers and, per register, the
// option equates grouped as the header groups them.
//
//   _CONFIG1         EQU  H'8007'
//   ;----- CONFIG1 Options ----------------------
//   _FOSC_LP         EQU  H'FFF8'    ; LP Oscillator
//   _FOSC_XT         EQU  H'FFF9'    ; XT Oscillator
//                                        (blank line: next group)
//   _WDTE_OFF        EQU  H'FFE7'    ; WDT disabled
//
// An option's value is the register with the option's bits set to the
// option and all other bits 1. Old headers (p14000.inc) list the options
// after the "Configuration Bits" banner with neither sections nor groups.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct HeaderOption {
    std::string name;  // as written, e.g. "_FOSC_LP"
    std::uint32_t value = 0;
    std::string comment;  // text after ';', trimmed; may be empty
};

struct HeaderRegister {
    std::string name;  // "CONFIG1H"; "CONFIG" for an old header
    std::optional<std::uint32_t> address;  // from its _CONFIG... equate
    // Runs of option lines between blank or comment lines. An old header
    // gives one run that holds every option (grouped is then false).
    std::vector<std::vector<HeaderOption>> groups;
    bool grouped = true;
};

struct DeviceHeader {
    std::vector<HeaderRegister> registers;
    // The PS500 and PS810 headers list, under ";Configuration Byte 2H
    // Options", the bits an option sets (to be ORed) rather than masks.
    bool setBitsForm = false;

    static DeviceHeader parse(std::string_view text);
};
