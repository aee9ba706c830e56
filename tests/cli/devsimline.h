#pragma once
// A production line for brisel18-cli's tests: a folder with one devsim
// programmer per port, the tool run in it (waited for, or started and left
// running), and readers of what the programmers hold and the tool wrote.

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "childprocess.h"
#include "clirun.h"
#include "shellcommand.h"

namespace fs = std::filesystem;

// A folder with one devsim per port, their links p1, p2, ... and memory
// files p1.hex, ...
class Line {
public:
    // devsimArgs[i]: the extra options of the ith programmer.
    Line(const std::string& name, const std::vector<std::vector<std::string>>& devsimArgs)
        : m_dir(fs::temp_directory_path() / ("brisel-line-" + std::to_string(::getpid()) + "-" + name)) {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        for (std::size_t i = 0; i < devsimArgs.size(); ++i) {
            const std::string port = "p" + std::to_string(i + 1);
            std::vector<std::string> argv{BRISEL_DEVSIM_PATH, "--link", (m_dir / port).string(), "--memory",
                                          (m_dir / (port + ".hex")).string()};
            argv.insert(argv.end(), devsimArgs[i].begin(), devsimArgs[i].end());
            m_devsims.push_back(std::make_unique<ChildProcess>(argv, ChildProcess::Stream::kStdout));
            m_ready = m_ready && m_devsims.back()->started() && !m_devsims.back()->lineContaining("").empty();
        }
    }
    ~Line() {
        m_devsims.clear();
        fs::remove_all(m_dir);
    }

    bool ready() const { return m_ready; }
    const fs::path& dir() const { return m_dir; }
    std::string port(int n) const { return (m_dir / ("p" + std::to_string(n))).string(); }
    // Ends the nth programmer at once, as a pulled cable would.
    void unplug(int n) { m_devsims[static_cast<std::size_t>(n - 1)].reset(); }

    // The tool in the folder, with input as its standard input.
    CliRun run(const std::string& args, const std::string& input = "") const {
        std::ofstream(m_dir / "in.txt", std::ios::binary) << input;
        const int raw = std::system((command(args, false) + " < in.txt").c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readAll(m_dir / "out.txt"), readAll(m_dir / "err.txt")};
    }

    // The tool started in the folder and left running, its standard input a
    // pipe the test writes to (and keeps open until finish).
    struct Started {
        pid_t pid = -1;
        int input = -1;
    };
    Started start(const std::string& args) const {
        int fds[2];
        if (::pipe(fds) != 0) return {};
        const std::string line = command(args, true);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(fds[0], STDIN_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[0]);
        return {pid, fds[1]};
    }
    // Waits for a started tool; one still running after patience is killed
    // and its status is -1.
    CliRun finish(Started& started, std::chrono::seconds patience = std::chrono::seconds(20)) const {
        CliRun run;
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, started.pid, 0));
        pollfd ended{pidfd, POLLIN, 0};
        const bool done = pidfd >= 0 && ::poll(&ended, 1, static_cast<int>(patience.count() * 1000)) > 0;
        if (!done) ::kill(started.pid, SIGKILL);
        int raw = 0;
        ::waitpid(started.pid, &raw, 0);
        if (pidfd >= 0) ::close(pidfd);
        if (started.input >= 0) ::close(started.input);
        started = {};
        run.status = done && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = readAll(m_dir / "out.txt");
        run.err = readAll(m_dir / "err.txt");
        return run;
    }

    // Waits until the nth programmer says something holding text; false when
    // it does not within half a minute.
    bool devsimSays(int n, const std::string& text) {
        return !m_devsims[static_cast<std::size_t>(n - 1)]->lineContaining(text, std::chrono::seconds(30)).empty();
    }

    // Word at a word address of the nth programmer's memory (14-bit words,
    // two bytes low first); nullopt where the file holds none.
    std::optional<unsigned> word(int n, unsigned address) const {
        std::map<unsigned, unsigned> bytes;
        std::ifstream in(m_dir / ("p" + std::to_string(n) + ".hex"));
        unsigned base = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.size() < 11 || line[0] != ':') continue;
            const unsigned count = std::stoul(line.substr(1, 2), nullptr, 16);
            const unsigned offset = std::stoul(line.substr(3, 4), nullptr, 16);
            const unsigned type = std::stoul(line.substr(7, 2), nullptr, 16);
            if (type == 4) base = std::stoul(line.substr(9, 4), nullptr, 16) << 16;
            if (type != 0) continue;
            for (unsigned i = 0; i < count; ++i)
                bytes[base + offset + i] = std::stoul(line.substr(9 + 2 * i, 2), nullptr, 16);
        }
        if (!bytes.contains(address * 2)) return std::nullopt;
        return bytes[address * 2] | bytes[address * 2 + 1] << 8;
    }

private:
    // The shell command that runs the tool in the folder with args, its
    // output in out.txt and err.txt; exec: in the shell's place, so that the
    // shell's process id is the tool's.
    std::string command(const std::string& args, bool exec) const {
        return "cd " + quoted(m_dir.string()) + " && " + (exec ? "exec " : "") + "env XDG_DATA_HOME=" +
               quoted((m_dir / "data").string()) + " " + quoted(BRISEL_CLI_PATH) + " " + args + " --db " +
               quoted(kDatabase) + " > out.txt 2> err.txt";
    }

    fs::path m_dir;
    std::vector<std::unique_ptr<ChildProcess>> m_devsims;
    bool m_ready = true;
};

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Splits one CSV line without quoted commas (the passing lines have none).
inline std::vector<std::string> csvFields(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    return fields;
}

inline std::string sha256sum(const std::string& path) {
    std::string digest(64, '\0');
    std::FILE* pipe = ::popen(("sha256sum " + quoted(path)).c_str(), "r");
    if (pipe == nullptr || std::fread(digest.data(), 1, digest.size(), pipe) != digest.size()) digest.clear();
    if (pipe != nullptr) ::pclose(pipe);
    return digest;
}

