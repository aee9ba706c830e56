#pragma once
// What a device command of the main window (or the command-line tool) asks
// the job runner for, once the chip-type check has passed.

#include <cstdint>
#include <string>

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
};

struct JobRequest {
    JobKind kind = JobKind::kProgramAll;
    int function = 0;      // 0..15, for kFunction
    std::string caption;   // Windows-1251 caption of the function's menu item
};
