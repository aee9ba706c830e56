#include "nextunitprompt.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

#include "interrupts.h"

namespace {
// Waits until standard input has something to read; false when an
// interrupt came first. The signal restarts a read that it meets, so the
// wait for the operator's Enter is a poll, which it does end.
bool waitForInput() {
    for (;;) {
        if (interrupts::received() != 0) return false;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, -1);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true;  // let the read say what is wrong
    }
}
}  // namespace

bool nextUnitWanted(const char* question) {
    std::fputs(question, stderr);
    std::fflush(stderr);
    std::string answer;
    return waitForInput() && std::getline(std::cin, answer) && answer != "q" && answer != "Q";
}
