#include "interrupts.h"

#include <csignal>

namespace {
volatile std::sig_atomic_t g_signal = 0;

void noteSignal(int signal) {
    if (g_signal == 0) g_signal = signal;
}

constexpr int kSignals[] = {SIGINT, SIGTERM};
}  // namespace

namespace interrupts {

void install() {
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART: a write to the terminal or the serial port that the
    // signal meets goes on rather than losing its bytes; the waits notice
    // the note within one round. SA_RESETHAND: the next signal of the kind
    // takes the default action and ends the program, for an operator who
    // will not wait for the "stop".
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : kSignals) sigaction(signal, &action, nullptr);
}

int received() { return g_signal; }

void endOnNext() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) sigaction(signal, &action, nullptr);
}

ExitCode exitCodeAfter(ExitCode code) {
    switch (received()) {
        case SIGINT: return ExitCode::kCancelled;
        case SIGTERM: return ExitCode::kTerminated;
        default: return code;
    }
}

}  // namespace interrupts
