#include "clirun.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "shellcommand.h"

namespace fs = std::filesystem;

std::string withPlaceholders(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [key, value] : values)
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    return text;
}

std::string cliShellLine(const fs::path& folder, const std::string& args, const std::string& prefix) {
    return "cd " + quoted(folder.string()) + " && exec env XDG_DATA_HOME=" + quoted((folder / "data").string()) +
           " XDG_CONFIG_HOME=" + quoted((folder / "config").string()) + " " + prefix + quoted(BRISEL_CLI_PATH) + " " +
           args + (args.find("--db ") == std::string::npos ? " --db " + quoted(kDatabase) : std::string());
}

std::string withOutputFiles(const std::string& shellLine) { return shellLine + " > out.txt 2> err.txt"; }

CliRun cliOutcome(const fs::path& folder, int waitStatus) {
    return {WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1, readAll(folder / "out.txt"),
            readAll(folder / "err.txt")};
}

CliRun runCli(const fs::path& folder, const std::string& args, const std::string& input, const std::string& prefix) {
    std::ofstream(folder / "in.txt", std::ios::binary) << input;
    return cliOutcome(folder, std::system((withOutputFiles(cliShellLine(folder, args, prefix)) + " < in.txt").c_str()));
}
