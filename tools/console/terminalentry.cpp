#include "console/terminalentry.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>

namespace {
volatile std::sig_atomic_t g_signal = 0;

void noteSignal(int signal) { g_signal = signal; }

// The signals that end a program while it reads at a terminal: the echo
// must come back before any of them takes effect.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::size_t kEndingCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

// While the echo is off, the ending signals are only noted; the program's
// own dispositions are kept to be put back. A signal the program ignores
// stays ignored.
class EndingSignals {
public:
    EndingSignals() {
        sigemptyset(&m_ending);
        for (const int signal : kEndingSignals) sigaddset(&m_ending, signal);
        // Held back from here until the wait for the line, which takes them
        // in one step with the wait itself: none can slip in between a look
        // at the note and a read that would then block.
        sigprocmask(SIG_BLOCK, &m_ending, &m_mask);
        g_signal = 0;
        struct sigaction note {};
        note.sa_handler = noteSignal;
        sigemptyset(&note.sa_mask);
        for (std::size_t i = 0; i < kEndingCount; ++i) {
            sigaction(kEndingSignals[i], nullptr, &m_saved[i]);
            if (m_saved[i].sa_handler != SIG_IGN) sigaction(kEndingSignals[i], &note, nullptr);
        }
    }

    // Waits until a whole line (or the end of the input) can be read at
    // once; false when an ending signal came first.
    bool waitForLine() {
        for (;;) {
            if (g_signal != 0) return false;
            pollfd input{STDIN_FILENO, POLLIN, 0};
            const int ready = ppoll(&input, 1, nullptr, &m_mask);
            if (ready > 0) return g_signal == 0;
            // Anything else wrong with the input, the read says.
            if (ready < 0 && errno != EINTR) return true;
        }
    }

    // Puts the program's dispositions back and hands a noted signal on to
    // them: the program stops as it would have, with its terminal whole.
    void restore() {
        for (std::size_t i = 0; i < kEndingCount; ++i) sigaction(kEndingSignals[i], &m_saved[i], nullptr);
        sigprocmask(SIG_SETMASK, &m_mask, nullptr);
        if (g_signal != 0) std::raise(g_signal);
    }

private:
    sigset_t m_ending{};
    sigset_t m_mask{};
    struct sigaction m_saved[kEndingCount] {};
};
}  // namespace

bool inputIsTerminal() { return isatty(STDIN_FILENO) != 0; }

std::optional<std::string> readHiddenLine(std::string_view prompt) {
    const bool terminal = inputIsTerminal();
    std::string line;
    if (!terminal) {
        if (!std::getline(std::cin, line)) return std::nullopt;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
    termios saved{};
    EndingSignals signals;
    std::fwrite(prompt.data(), 1, prompt.size(), stderr);
    std::fflush(stderr);
    // Only a terminal whose settings could be read gets them back.
    bool quiet = false;
    if (tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios noEcho = saved;
        noEcho.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet = tcsetattr(STDIN_FILENO, TCSANOW, &noEcho) == 0;
    }
    const bool got = signals.waitForLine() && static_cast<bool>(std::getline(std::cin, line));
    if (quiet) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    signals.restore();
    if (!got) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}
