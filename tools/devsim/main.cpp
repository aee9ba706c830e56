// devsim: a simulated programmer device on a pseudo-terminal. Prints the
// terminal's path on the first line of its output, then answers the host
// until it is stopped (SIGINT, SIGTERM) or told to close the line.

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <thread>

#include "adapterlatency.h"
#include "devicesimulator.h"
#include "ptydevice.h"

namespace {
// A signal handler may portably write only an object of this kind, so the handler just sets it and
// the main loop does the stopping.
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) { g_stop = 1; }

// A write may take only part of the bytes, so it goes on from where the last one ended. An
// interrupted write is repeated without looking at g_stop.
bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help is recognised only as the first argument; further on the parser treats it like any
    // other name.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(devSimUsage().c_str(), stdout);
        return 0;
    }
    std::string error;
    const auto options = parseDevSimOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "devsim: %s\n%s", error.c_str(), devSimUsage().c_str());
        // Bad options exit with 2, while a memory file or terminal that cannot be opened exits
        // with 1.
        return 2;
    }
    DeviceSimulator device(*options);
    if (!device.loadMemory(error)) {
        std::fprintf(stderr, "devsim: %s: %s\n", options->memoryPath.c_str(), error.c_str());
        return 1;
    }
    PtyDevice pty;
    if (!pty.open(options->linkPath, error)) {
        std::fprintf(stderr, "devsim: %s\n", error.c_str());
        return 1;
    }

    // The flags stay zero, without SA_RESTART, so a signal breaks a waiting call with EINTR and
    // the loop gets to test g_stop.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    std::printf("%s\n", pty.slavePath().c_str());
    // Output to a pipe is held back in a buffer, and a program waiting for the path would not get
    // it without the flush.
    std::fflush(stdout);

    const AdapterLatency latency(std::chrono::milliseconds(options->latencyMs), AdapterLatency::Clock::now());
    char buffer[512];
    while (g_stop == 0) {
        pollfd pfd{pty.masterFd(), POLLIN, 0};
        if (::poll(&pfd, 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // A read may end in the middle of a frame; the device keeps the rest until more bytes
        // come.
        const ssize_t n = ::read(pty.masterFd(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (const DeviceReply& reply : device.receive(std::string_view(buffer, static_cast<std::size_t>(n)))) {
            // A closing reply is the last of its batch, so the answers before it have already been
            // written.
            if (reply.closeLine) {
                std::fprintf(stderr, "devsim: closing the line as told\n");
                return 0;
            }
            // A test waits for this line to act while the host waits for an answer.
            if (reply.hangs) {
                std::printf("devsim: hanging at the end of read %u\n", options->hangAtReadEnd);
                std::fflush(stdout);
                continue;
            }
            if (reply.delayUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(reply.delayUs));
            // The tick is looked up after the reply's own delay has passed, so the two waits
            // follow each other.
            std::this_thread::sleep_until(latency.delivery(AdapterLatency::Clock::now()));
            if (!writeAll(pty.masterFd(), reply.bytes)) return 1;
        }
        // The text stands until another save is tried, so it is printed again after each read
        // until then.
        if (!device.memoryError().empty())
            std::fprintf(stderr, "devsim: %s: %s\n", options->memoryPath.c_str(), device.memoryError().c_str());
    }
    return 0;
}
