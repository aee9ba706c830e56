#pragma once
// devsim's memory file (--memory), read the way a test checks what a chip
// holds: an Intel HEX file of 14- or 16-bit words, two bytes a word, low byte
// first, at twice the word's address. Read here without the program's own
// codec, so that a fault of the codec cannot hide itself.

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

// The word at a word address; nullopt where the file holds none (or there
// is no file: a programmer saves it on "stop" and after an erase).
inline std::optional<unsigned> memoryWord(const std::filesystem::path& file, unsigned address) {
    std::map<unsigned, unsigned> bytes;
    std::ifstream in(file);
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
