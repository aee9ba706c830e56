#pragma once
// Why a device of gputils does not become a chip record.

#include <string_view>

enum class SkipReason {
    kNoHeader,           // a linker script without a processor header
    kNoLinkerScript,     // a header without a linker script (family headers such as p16c5x.inc)
    kPic17,              // PIC17C core: no programming type for it
    kNoOptions,          // the header gives no configuration bit values (PIC18 J series)
    kSetBitsForm,        // options as bits to set, not as masks (PS500, PS810)
    kNoAreas,            // the linker script gives no program or configuration memory
    kRegisterUnplaced,   // a configuration register outside the configuration memory
    kTooManyWords,       // more configuration words than the configuration grid shows
    kTooManyFields,      // more fields than the configuration grid has rows
    kTooManyLines,       // more options than a record has editor lines
};

inline constexpr SkipReason kAllSkipReasons[] = {
    SkipReason::kNoHeader,         SkipReason::kNoLinkerScript, SkipReason::kPic17,
    SkipReason::kNoOptions,        SkipReason::kSetBitsForm,    SkipReason::kNoAreas,
    SkipReason::kRegisterUnplaced, SkipReason::kTooManyWords,   SkipReason::kTooManyFields,
    SkipReason::kTooManyLines,
};

constexpr std::string_view skipReasonText(SkipReason reason) {
    switch (reason) {
        case SkipReason::kNoHeader: return "no processor header";
        case SkipReason::kNoLinkerScript: return "no linker script (family or macro header)";
        case SkipReason::kPic17: return "PIC17 core, which has no programming type";
        case SkipReason::kNoOptions: return "no configuration bit values in the header";
        case SkipReason::kSetBitsForm: return "options given as bits to set rather than as masks";
        case SkipReason::kNoAreas: return "no program or configuration memory in the linker script";
        case SkipReason::kRegisterUnplaced: return "configuration register outside the configuration memory";
        case SkipReason::kTooManyWords: return "more than 25 configuration words";
        case SkipReason::kTooManyFields: return "more than 50 configuration fields";
        case SkipReason::kTooManyLines: return "more than 100 configuration options (editor lines)";
    }
    return "";
}
