#include "nextunitprompt.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

// Standard input read by the prompt and not yet answered: a pipe, a
// scanner or a quick hand can send several lines in one read, and each is
// the answer to one question. A buffered stream would hide them from the
// poll, which looks at the descriptor alone.
struct InputLines {
    std::string pending;
    bool ended = false;

    // The next line without its end; false at the end of the input or on
    // an interrupt.
    bool next(std::string& line) {
        for (;;) {
            if (const std::size_t end = pending.find('\n'); end != std::string::npos) {
                line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return true;
            }
            if (ended) {
                // A last line without its end still answers.
                line = std::move(pending);
                pending.clear();
                return !line.empty();
            }
            if (!waitForInput()) return false;
            char chunk[256];
            const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) ended = true;
            else pending.append(chunk, static_cast<std::size_t>(got));
        }
    }
};
}  // namespace

bool nextUnitWanted(const char* question) {
    static InputLines input;
    std::fputs(question, stderr);
    std::fflush(stderr);
    std::string answer;
    if (!input.next(answer)) return false;
    const std::size_t first = answer.find_first_not_of(" \t");
    const std::string word = first == std::string::npos ? std::string() : answer.substr(first, answer.find_last_not_of(" \t") + 1 - first);
    return word != "q" && word != "Q";
}
