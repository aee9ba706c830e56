#pragma once
// The state the link shares with the windows: the cancel buttons raise
// LinkAbortFlag, the answer timer raises AnswerTimeoutFlag, and the debug
// window chooses DebugLevel (0 nothing logged, 1 raw bytes, 2 decoded
// frames). One instance lives for the whole run.

#include <cstdint>

struct LinkFlags {
    std::uint8_t LinkAbortFlag = 0;
    std::uint8_t AnswerTimeoutFlag = 0;
    std::uint8_t DebugLevel = 0;
};
