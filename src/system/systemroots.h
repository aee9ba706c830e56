#pragma once
// Where the system tells about its serial devices: the device folder, the
// kernel's sysfs, udev's run-time database and the process table. Every
// unit that looks at serial devices takes these folders as a parameter, so
// a test hands in a folder tree that plays an adapter, its driver and the
// processes around it; the program uses the real system's.

#include <string>

struct SystemRoots {
    std::string dev = "/dev";
    std::string sys = "/sys";
    // udev's database of device properties lives in run/udev/data.
    std::string run = "/run";
    std::string proc = "/proc";
};
