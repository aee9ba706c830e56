#pragma once
// The one line a device holder helper (lockholder, portholder) prints for
// the test that started it, which waits for it on the helper's standard
// output: "open<TAB>PID" once the helper keeps the device,
// "busy<TAB>PID<TAB>PROGRAM<TAB>MESSAGE" naming the holder it was told of,
// or "failed<TAB>MESSAGE".

#include <unistd.h>

#include <cstdio>
#include <string>

#include "system/portlock.h"

inline void reportLine(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    // The test reads it through a pipe while the helper keeps running.
    std::fflush(stdout);
}

inline void reportOpen() { reportLine("open\t" + std::to_string(::getpid())); }

inline void reportBusy(const PortHolder& holder, const std::string& message) {
    reportLine("busy\t" + std::to_string(holder.pid) + "\t" + holder.program + "\t" + message);
}

inline void reportFailed(const std::string& message) { reportLine("failed\t" + message); }
