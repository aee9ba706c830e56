#pragma once
// The PIC core families the importer tells apart, and what each means for a
// chip record: the programming type the device expects and the word masks.

#include <cstdint>
#include <optional>
#include <string_view>

#include "linkerscript.h"

enum class CoreFamily {
    kBaseline,       // 12-bit core: PIC10F, PIC12F508, PIC16F5x
    kMidRange,       // 14-bit core: PIC12F675, PIC16F628A, PIC16F877A
    kEnhancedMid,    // enhanced 14-bit core: PIC12F1xxx, PIC16F1xxx
    kPic18,          // 16-bit program words, byte-addressed memory
    kPic17,          // 16-bit core of the PIC17C; the device cannot program it
};

struct FamilyTraits {
    std::uint8_t progType;
    // Bits of a program, ID and configuration word; PIC18 keeps two bytes
    // per word, so every area is 16 bits wide there.
    std::uint16_t wordMask;
    // Bits of one configuration register as the header's option values
    // give it: a whole word, or one byte on PIC18.
    std::uint16_t registerMask;
    // gpasm addresses on PIC18 are bytes; the record counts 16-bit words.
    bool byteAddressed;
};

// Baseline chips put the configuration word at the top of the address space
// (FFFh), mid-range at 2007h, enhanced mid-range at 8007h, PIC18 at
// 300000h; the name settles PIC17 and PIC18 whose configuration lies inside
// program memory (PIC18FxxJxx).
std::optional<CoreFamily> detectFamily(std::string_view deviceName, const LinkerScript& script);

// None for PIC17, which has no programming type.
std::optional<FamilyTraits> familyTraits(CoreFamily family);
