#include "backgroundcli.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

BackgroundCli::BackgroundCli(const std::filesystem::path& folder, const std::string& args) : m_folder(folder) {
    // Close-on-exec, so that only the tool holds the pipe's reading end (the
    // spawn's dup2 clears the flag on its copy) and no later child of the
    // test holds the writing end, which would keep the input from ending.
    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    const std::string line = withOutputFiles(cliShellLine(folder, args));
    const char* argv[] = {"/bin/sh", "-c", line.c_str(), nullptr};
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    m_input = input[1];
}

BackgroundCli::~BackgroundCli() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_input >= 0) ::close(m_input);
}

bool BackgroundCli::type(std::string_view text) const {
    return ::write(m_input, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void BackgroundCli::signal(int number) const {
    if (m_pid > 0) ::kill(m_pid, number);  // kill(-1) would reach every process
}

CliRun BackgroundCli::finish(std::chrono::seconds patience) {
    if (m_pid <= 0) return {};  // never started
    // A pidfd becomes readable when the process ends: a wait with a limit
    // that sleeps until then, with no polling interval.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    pollfd ended{pidfd, POLLIN, 0};
    const bool done = pidfd >= 0 && ::poll(&ended, 1, static_cast<int>(patience.count() * 1000)) > 0;
    if (!done) ::kill(m_pid, SIGKILL);
    int raw = 0;
    ::waitpid(m_pid, &raw, 0);
    if (pidfd >= 0) ::close(pidfd);
    m_pid = -1;
    if (m_input >= 0) ::close(m_input);
    m_input = -1;
    CliRun run = cliOutcome(m_folder, raw);
    if (!done) run.status = -1;
    return run;
}
