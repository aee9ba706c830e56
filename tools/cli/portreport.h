#pragma once
// A port's checks in the command line's words: every check with what it
// found and, for a problem, the cure ("doctor"), or only the causes and
// cures of a port that would not open (after the failure line of a job).

#include <string>
#include <vector>

#include "system/portcheckup.h"

struct CheckLine {
    std::string check;  // "device", "access", "owner", "modem", "latency"
    bool ok = true;
    std::string finding;
    std::vector<std::string> cure;  // commands and steps, one a line
};

// Every check, in the order above; after a missing device only that one.
std::vector<CheckLine> checkupLines(const PortCheckup& checkup);

// The problems that keep a port from opening or from working, each as
// "cause" then its cure lines indented; empty when none is found.
std::vector<std::string> adviceLines(const PortCheckup& checkup);

// "FTDI FT232R USB UART (A10K3XYZ), driver ftdi_sio": what the device is, for a
// listing; "pseudo-terminal" or the driver alone where that is all.
std::string deviceSummary(const SerialDevice& device);
