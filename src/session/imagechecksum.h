#pragma once
// The image's checksum as the chip maker's programming tools show it, so
// that an operator can hold a file against the number a customer or a
// release note gives for it. The programming documents define it per family
// as a 16-bit sum, with the chip unprotected:
//   - every program word under the program mask, except the factory's
//     calibration word (the image does not own it: 12F675 sums 000-3FE,
//     10F200 000-0FE);
//   - each configuration word under the mask of its implemented bits.
// PIC18 chips are byte-addressed and their tools add bytes, not words: a
// 16-bit word of a program mask FFFF counts as its two bytes, and so does
// each configuration word under its mask.
// The implemented bits of a configuration word are the bits some option of
// the chip's editor lines fixes (ConfigGrid::usedBits): factory bits that no
// option touches (the band-gap bits of the 12F675) and bits that read as a
// fixed value count as nothing, which is how the documents mask them.
//
// With code protection on, the chip maker's tools sum by another rule,
// which this one does not follow; such an image is marked so that no one
// compares its sum with the tools' protected one.

#include <cstdint>
#include <string>

class ChipSession;

struct ImageChecksum {
    std::uint16_t value = 0;
    // Some option of the configuration protects the chip
    // (config/protection.h): value is the unprotected sum all the same.
    bool protectedChip = false;
};

// The checksum of the session's current image: its program area and
// configuration grid as they are now (a chip without a program area sums
// its configuration alone).
ImageChecksum imageChecksum(const ChipSession& session);

// "0FCF", or "0FCF (без учёта защиты)" for a protected chip (Windows-1251),
// as the window's status bar and the command line show it.
std::string checksumText(const ImageChecksum& checksum);
