// The other owner of a device in the port lock tests, a process of its own:
// the kernel's record lock never keeps out the process that holds it.
//
//   lockholder PATH   takes only the device's PortLock and sets nothing on
//                     the line, leaving the terminal open to any user, so
//                     that an asker meets the record lock itself and not a
//                     terminal's exclusive mode
//
// It prints one line (holderreport.h). Once open it keeps the device until
// it is terminated, and dies cleaning up nothing, as a killed program
// would: the kernel drops the lock with the process.

#include <unistd.h>

#include <string>

#include "holderreport.h"
#include "system/portlock.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        reportFailed("usage: lockholder PATH");
        return 2;
    }
    PortLock lock;
    switch (lock.acquire(argv[1])) {
        case PortLock::Status::kTaken:
            reportOpen();
            for (;;) ::pause();
        case PortLock::Status::kBusy: reportBusy(lock.holder(), lock.holder().describe()); return 1;
        case PortLock::Status::kFailed: reportFailed(lock.error()); return 1;
    }
    return 1;
}
