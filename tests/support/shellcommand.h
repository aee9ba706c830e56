#pragma once
// For tests that run a program through the shell and read what it wrote.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A file's whole content; empty when it cannot be read.
inline std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// arg as one word of a shell command line, whatever it holds.
inline std::string quoted(const std::string& arg) {
    std::string out = "'";
    for (const char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
