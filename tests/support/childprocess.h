#pragma once
// A helper program started by a test (the devsim device, a socat loopback)
// with one of its output streams piped back, stopped when the test ends.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

class ChildProcess {
public:
    enum class Stream { kStdout = 1, kStderr = 2 };

    ChildProcess(const std::vector<std::string>& argv, Stream piped) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], static_cast<int>(piped));
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_out = fds[0];
    }
    ~ChildProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) ::close(m_out);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }

    // Reads the piped stream up to the first line that holds needle (any line
    // when needle is empty); empty when the stream ends first, or when
    // patience runs out before (a test whose child never says it must fail,
    // not hang). Sleeps until the child writes: no polling interval to tune.
    std::string lineContaining(const std::string& needle,
                               std::chrono::milliseconds patience = std::chrono::minutes(2)) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        std::string line;
        char c = 0;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                      std::chrono::steady_clock::now());
            pollfd input{m_out, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&input, 1, static_cast<int>(left.count())) <= 0) return {};
            if (::read(m_out, &c, 1) != 1) return {};
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line.find(needle) != std::string::npos) return line;
            line.clear();
        }
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};
