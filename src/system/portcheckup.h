#pragma once
// Why a serial port will not open, and what makes it open: the checks an
// operator on Linux needs, each with what it found.
// - the device: is there one at the path (and, when not, which are there);
// - access: may this user read and write it, and if not, which group owns
//   it and whether the user is in that group now or only after the next
//   login;
// - the owner: does another process hold it (its pid and program);
// - ModemManager: is it running and not told to leave the device alone
//   (it opens new USB serial devices to look for a modem and writes AT
//   commands to them), with the udev rule that tells it;
// - the adapter's latency timer: how long each answer waits, and whether
//   the program can lower it.
// The front ends put it into words: the command line's doctor in English,
// the window's message in Russian.
//
// Standard C++ only; the system is read under the SystemRoots given and
// judged for the UserIdentity given, so a test can play a user who is no
// member of the device's group, whoever runs it.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "system/portlock.h"
#include "system/serialdevices.h"
#include "system/systemroots.h"
#include "system/useridentity.h"

struct PortCheckup {
    enum class Problem {
        kMissing,       // no device at the path
        kNoAccess,      // the permission bits keep this user out
        kHeld,          // another process has the device
        kOpenFailed,    // the system refused the open for another reason
        kModemManager,  // ModemManager may probe the device
        kSlowLatency,   // the adapter's timer stays above 1 ms
    };

    struct Access {
        bool allowed = false;
        std::string owner;  // user owning the device node
        std::string group;  // group owning it
        gid_t gid = 0;
        bool groupMayUse = false;  // the group has read and write
        bool inGroupNow = false;
        bool inGroupAfterLogin = false;
    };

    struct ModemManager {
        std::optional<pid_t> pid;  // running when set
        bool concerned = false;    // the device is one it probes (on USB)
        bool ignoresDevice = false;
        // The udev rule line that tells it to leave the device alone.
        std::string rule;
    };

    struct Latency {
        std::optional<int> timerMs;  // the adapter has a timer when set
        std::string file;            // its sysfs file
        bool driverFlag = false;     // the driver turns the low-latency flag into a 1 ms timer
        bool fileWritable = false;   // this user may write the timer
    };

    std::string asked;  // the path as given
    std::string user;   // for the commands shown
    std::optional<SerialDevice> device;
    std::vector<SerialDevice> present;  // what there is, when asked leads nowhere
    Access access;
    std::optional<PortHolder> holder;
    std::string openError;  // the system's reason for kOpenFailed
    ModemManager modemManager;
    Latency latency;

    // What keeps the port from working well, the likeliest reason it does
    // not open first; empty when all is well.
    std::vector<Problem> problems() const;
    // Whether the program will run the adapter at 1 ms: the timer is there
    // and the flag or the file lets it be lowered (or it is 1 ms already).
    bool latencyLowered() const;
};

// The checks for the device at path. With probeOwner the device is opened
// (no line is set) to ask its lock who holds it; without, only the kernel's
// lock table is asked.
PortCheckup checkPort(const std::string& path, const SystemRoots& roots, const UserIdentity& user,
                      bool probeOwner = true);

// "sudo usermod -aG dialout alice": the command that puts user in group.
std::string joinGroupCommand(const PortCheckup& checkup);
// Where the shipped rule file goes and how udev takes it in.
inline constexpr const char* kUdevRulesFile = "/etc/udev/rules.d/60-brisel18.rules";
inline constexpr const char* kUdevReloadCommand = "sudo udevadm control --reload-rules && sudo udevadm trigger";
