#pragma once
// A production line for brisel18-cli's tests: a folder with one devsim
// programmer per port, the tool run in it (waited for, or started and left
// running), and readers of what the programmers hold and the tool wrote.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "backgroundcli.h"
#include "clirun.h"
#include "devsimfolder.h"
#include "devsimmemory.h"
#include "shellcommand.h"

namespace fs = std::filesystem;

// A folder with one devsim per port, their links p1, p2, ... and memory
// files p1.hex, ...
class Line {
public:
    // devsimArgs[i]: the extra options of the ith programmer.
    explicit Line(const std::vector<std::vector<std::string>>& devsimArgs) {
        for (std::size_t i = 0; i < devsimArgs.size(); ++i) {
            const std::string port = "p" + std::to_string(i + 1);
            std::vector<std::string> args{"--memory", (dir() / (port + ".hex")).string()};
            args.insert(args.end(), devsimArgs[i].begin(), devsimArgs[i].end());
            m_programmers.plug(port, args);
        }
    }

    bool ready() const { return m_programmers.ready(); }
    const fs::path& dir() const { return m_programmers.dir(); }
    std::string port(int n) const { return (dir() / ("p" + std::to_string(n))).string(); }
    // Ends the nth programmer at once, as a pulled cable would.
    void unplug(int n) { m_programmers.unplug(n); }

    // The tool in the folder, with input as its standard input.
    CliRun run(const std::string& args, const std::string& input = "") const { return runCli(dir(), args, input); }
    // The tool started in the folder and left running.
    BackgroundCli start(const std::string& args) const { return BackgroundCli(dir(), args); }

    // Waits until the nth programmer says something holding text; false when
    // it does not within half a minute.
    bool devsimSays(int n, const std::string& text) { return m_programmers.says(n, text); }

    // Word at a word address of the nth programmer's memory; nullopt where
    // the file holds none.
    std::optional<unsigned> word(int n, unsigned address) const {
        return memoryWord(dir() / ("p" + std::to_string(n) + ".hex"), address);
    }

private:
    DevsimFolder m_programmers;
};

// The number the nth programmer's chip holds as four RETLWs at 7F0h (the
// tests' serial stamp); nullopt when the words are no such number.
inline std::optional<unsigned> serialOnChip(const Line& line, int n) {
    unsigned number = 0;
    for (unsigned i = 0; i < 4; ++i) {
        const std::optional<unsigned> word = line.word(n, 0x7F0 + i);
        if (!word || (*word & 0xFF00) != 0x3400) return std::nullopt;
        number = number << 8 | (*word & 0xFF);
    }
    return number;
}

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
