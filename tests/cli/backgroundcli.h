#pragma once
// brisel18-cli started in a folder and left running, so that a test can act
// while it works: type on its standard input (a pipe, open until the end),
// signal it, kill it. Its output goes to out.txt and err.txt in the folder,
// as for a run waited for; a tool still running when the object goes is
// killed.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "clirun.h"

class BackgroundCli {
public:
    BackgroundCli(const std::filesystem::path& folder, const std::string& args);
    ~BackgroundCli();
    BackgroundCli(const BackgroundCli&) = delete;
    BackgroundCli& operator=(const BackgroundCli&) = delete;

    bool started() const { return m_pid > 0; }
    // The tool's own process id (the shell gave it its place).
    pid_t pid() const { return m_pid; }
    // Writes text to the tool's standard input; false when not all of it went.
    bool type(std::string_view text) const;
    void signal(int number) const;
    // Waits for the end; a tool still running after patience is killed and
    // its status is -1. What the tool gave, as runCli gives it.
    CliRun finish(std::chrono::seconds patience = std::chrono::seconds(20));

private:
    std::filesystem::path m_folder;
    pid_t m_pid = -1;
    int m_input = -1;
};
