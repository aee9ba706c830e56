#pragma once
// What a device command of the main window (or the command-line tool) asks
// the job runner for, and whether the current chip admits it.

#include <cstdint>
#include <string>
#include <string_view>

struct ChipRecord;

enum class JobKind : std::uint8_t {
    kProgramAll,
    kProgramProg,
    kProgramData,
    kProgramId,
    kProgramCfg,
    kRead,
    kBlankCheck,
    kVerify,
    kFunction,  // additional function `function` with its caption
    kUserJob,
    kUpgrade,   // the device's own firmware, service record only
    kVersion,   // the device's version alone, without questions
    kDetect,    // the chip's device ID, read with the chip type's entry; writes nothing
};

struct JobRequest {
    JobKind kind = JobKind::kProgramAll;
    int function = 0;      // 0..15, for kFunction
    std::string caption;   // Windows-1251 caption of the function's menu item
    // Programming: erase the chip first (additional function 0), then send
    // each area only up to its last block that is not blank.
    bool usedOnly = false;
    // Verify and blank check: end the read at the first block that differs.
    bool failFast = false;
    // Programming every area: the chip's data area (keepData) and
    // identifier (keepId) keep what they hold: read first, the chip erased
    // and the other areas programmed, those words written back and the
    // whole chip verified (the image then holds them too).
    bool keepData = false;
    bool keepId = false;
};

// Whether the request sends the configuration words (when the chip has them).
bool ProgramsConfiguration(const JobRequest& request);

// The operator's choices for the jobs beyond the classic ones, kept in the
// program's own settings (never in the state file): both off, the jobs run
// exactly as they always have.
struct JobOptions {
    bool usedOnly = false;  // programming: erase, then the used blocks only
    bool failFast = false;  // verify and blank check: end at the first difference
    // The production log every programming job appends its unit's line to
    // (a path in UTF-8); empty: no log.
    std::string logFile;
    bool keepData = false;  // programming every area: the chip's data area keeps its words
    friend bool operator==(const JobOptions&, const JobOptions&) = default;
};

// Whether the job writes the chip from the image: the five programming
// commands, the configuration alone among them.
bool ProgramsChip(JobKind kind);

// request with the options that concern its kind added: usedOnly to the
// programming of every area (its erase would take the areas a job of one
// area leaves alone), failFast to verify and blank check; the other jobs
// take neither.
JobRequest WithJobOptions(JobRequest request, const JobOptions& options);

// The chip-type check of every device command: the programmer's firmware
// record serves its upgrade only, and the upgrade needs that record; the
// version query suits any chip. The refusal's text (Windows-1251) when the
// chip does not admit the job, empty when it does.
std::string_view JobRefusal(const ChipRecord& chip, JobKind kind);

// JobRefusal of the request's kind; and programming only the used blocks
// needs the chip's erase (additional function 0), or the blocks left out
// would keep whatever the chip held.
std::string_view JobRefusal(const ChipRecord& chip, const JobRequest& request);
