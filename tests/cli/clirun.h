#pragma once
// How brisel18-cli's tests run it, what on, and what one run gave: the
// built tool through the shell, in a folder of the test's own, as a user
// runs it from a terminal.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

inline const std::string kDemo = std::string(BRISEL_SOURCE_DIR) + "/data/demo/blink16f877a.hex";
inline const std::string kDatabase = std::string(BRISEL_SOURCE_DIR) + "/data/DataChip.cfg";

struct CliRun {
    int status = -1;  // the exit status; -1 when the tool did not exit
    std::string out;
    std::string err;
};

// text with every placeholder (first) replaced by its value (second).
std::string withPlaceholders(std::string text, const std::vector<std::pair<std::string, std::string>>& values);

// The shell's words that run brisel18-cli with args and the starter
// database (unless args name another with --db) in folder. The tool takes the shell's place, so that the shell's
// process id is the tool's and a signal reaches it. Its data and
// configuration folders are inside folder: no port map, setting or backup of
// the user's comes in, nothing of the test's goes out. prefix goes before
// the program (another user to run it as).
std::string cliShellLine(const std::filesystem::path& folder, const std::string& args,
                         const std::string& prefix = "");

// What the tool's output turns these words into: standard output in folder's
// out.txt, standard error in err.txt.
std::string withOutputFiles(const std::string& shellLine);

// A run that has ended with waitStatus (as waitpid gives it), and what it
// wrote to folder's out.txt and err.txt.
CliRun cliOutcome(const std::filesystem::path& folder, int waitStatus);

// Runs the tool in folder to its end, input as its standard input (none
// when empty: nothing can wait for a key).
CliRun runCli(const std::filesystem::path& folder, const std::string& args, const std::string& input = "",
              const std::string& prefix = "");
