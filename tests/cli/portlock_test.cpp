// Two brisel18-cli on one devsim device under two names (the pseudo-
// terminal's /dev/pts path and devsim's symbolic link to it): the first
// holds the device between chips of a production loop, the second is
// refused with exit 3 and told who holds it, the first finishes its chip
// with exit 0, and once it has ended the second name works and finds the
// chip as the first left it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "clirun.h"
#include "devsimfolder.h"
#include "shellcommand.h"

namespace fs = std::filesystem;

namespace {
// devsim on a pseudo-terminal, linked as dir/com1; gone with the object.
class Device {
public:
    Device() {
        m_devsim.plug("com1", {"--no-line-time"});
        std::error_code error;
        if (m_devsim.ready()) m_pts = fs::read_symlink(link(), error);
        m_ready = m_devsim.ready() && !error && m_pts.string().rfind("/dev/", 0) == 0;
    }

    bool ready() const { return m_ready; }
    const fs::path& dir() const { return m_devsim.dir(); }
    fs::path link() const { return dir() / "com1"; }
    const fs::path& pts() const { return m_pts; }
    // "link" or "pts".
    std::string path(const std::string& name) const { return (name == "pts" ? m_pts : link()).string(); }

private:
    DevsimFolder m_devsim;
    fs::path m_pts;
    bool m_ready = false;
};

// "program --loop" on one device: it programs and verifies a chip, then
// asks for the next on standard error and waits for Enter with the port
// open; answering "q" ends it.
class LoopingCli {
public:
    LoopingCli(const std::string& port, const fs::path& out) {
        // Close-on-exec, so that only this tool holds them (the dup2 of
        // the spawn clears the flag on its copies).
        int input[2];
        int errors[2];
        if (pipe2(input, O_CLOEXEC) != 0) return;
        if (pipe2(errors, O_CLOEXEC) != 0) {
            closeBoth(input);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::vector<std::string> argv{BRISEL_CLI_PATH, "program", kDemo,    "--chip", "PIC16F877A",
                                            "--port",        port,      "--loop", "--db",   kDatabase};
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(errors[1]);
        m_input = input[1];
        m_errors = errors[0];
    }
    ~LoopingCli() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_input >= 0) ::close(m_input);
        if (m_errors >= 0) ::close(m_errors);
    }
    LoopingCli(const LoopingCli&) = delete;
    LoopingCli& operator=(const LoopingCli&) = delete;

    pid_t pid() const { return m_pid; }

    // Reads standard error up to the question for the next chip, so the
    // first chip is done and the port open; false when the tool ends first.
    // Blocks until the tool writes: no interval to tune.
    bool waitForNextChipQuestion() {
        std::string seen;
        char c = 0;
        while (::read(m_errors, &c, 1) == 1) {
            seen += c;
            if (seen.find("Next chip in place") != std::string::npos) return true;
        }
        return false;
    }

    // Answers "q", so the loop ends with its tally; the exit status.
    int quit() {
        const char answer[] = "q\n";
        if (::write(m_input, answer, sizeof answer - 1) != static_cast<ssize_t>(sizeof answer - 1)) return -1;
        ::close(m_input);
        m_input = -1;
        int raw = 0;
        if (waitpid(m_pid, &raw, 0) != m_pid) return -1;
        m_pid = -1;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

private:
    static void closeBoth(int fds[2]) {
        ::close(fds[0]);
        ::close(fds[1]);
    }

    pid_t m_pid = -1;
    int m_input = -1;
    int m_errors = -1;
};

struct Row {
    const char* name;
    const char* firstName;   // "link" or "pts"
    const char* secondName;  // the name the second tool is given
    // The second tool's command; {port} stands for the name's path.
    const char* secondCommand;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

const Row kRows[] = {
    {"FirstByLinkSecondByPts", "link", "pts", "blank --chip PIC16F877A --port {port}"},
    {"FirstByPtsSecondByLink", "pts", "link", "blank --chip PIC16F877A --port {port}"},
    {"BothByTheLink", "link", "link", "blank --chip PIC16F877A --port {port}"},
    {"SecondRunsAChannelTest", "pts", "link", "test --port {port} --count 3"},
    {"SecondProgramsByPts", "link", "pts", "program {demo} --chip PIC16F877A --port {port}"},
};

std::string expand(const std::string& text, const std::string& port) {
    return withPlaceholders(text, {{"{port}", quoted(port)}, {"{demo}", quoted(kDemo)}});
}

class CliPortLock : public ::testing::TestWithParam<Row> {};

TEST_P(CliPortLock, SecondOwnerIsAPortFailureNamingTheHolder) {
    const Row& row = GetParam();
    const Device device;
    ASSERT_TRUE(device.ready());

    LoopingCli first(device.path(row.firstName), device.dir() / "first.out");
    ASSERT_GT(first.pid(), 0);
    ASSERT_TRUE(first.waitForNextChipQuestion()) << readAll(device.dir() / "first.out");

    const std::string command = expand(row.secondCommand, device.path(row.secondName));
    const CliRun second = runCli(device.dir(), command);
    EXPECT_EQ(second.status, 3) << second.out << second.err;
    const std::string holder = "in use by process " + std::to_string(first.pid()) + " (brisel18-cli)";
    EXPECT_NE(second.err.find(holder), std::string::npos) << second.err;
    EXPECT_NE(second.err.find(device.pts().string()), std::string::npos) << second.err;
    // Refused before any job: no report line.
    EXPECT_EQ(second.out, "");

    EXPECT_EQ(first.quit(), 0);
    const std::string firstOut = readAll(device.dir() / "first.out");
    EXPECT_NE(firstOut.find("chip 1: pass"), std::string::npos) << firstOut;
    EXPECT_NE(firstOut.find("Passed: 1, failed: 0"), std::string::npos) << firstOut;

    // The lock went with the first tool, and its chip is whole: the
    // refused tool sent nothing in between.
    const CliRun again =
        runCli(device.dir(), expand("verify {demo} --chip PIC16F877A --port {port}", device.path(row.secondName)));
    EXPECT_EQ(again.status, 0) << again.out << again.err;
}

INSTANTIATE_TEST_SUITE_P(Rows, CliPortLock, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });
}  // namespace
