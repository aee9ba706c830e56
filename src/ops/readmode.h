#pragma once
// What a read of the whole chip does with the words it reads.

enum class ReadMode {
    kReadImage,        // the words read replace the image
    kReadVerify,       // compared with the image, configuration included
    kReadBlank,        // blank check, the words read kept as the reference
    kReadVerifyNoCfg,  // as kReadVerify, the configuration counted equal
    kReadBlankTest,    // blank check that stores nothing
    kReadWord,         // stores and compares nothing; ReadWord's one word kept
    kReadDeviceId,     // as kReadWord, the word being the chip's device ID
    kReadKept,         // as kReadWord, for the words of an area a job keeps
};
