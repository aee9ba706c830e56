#pragma once
// The simulated chip's memory: words by word address, kept sparse because a
// chip's areas lie far apart (program at 0, data EEPROM at 2100h or F00000h).
// A word never written reads as its area's blank value, which the caller
// supplies. The memory survives restarts in an Intel HEX file of two bytes
// per word.

#include <cstdint>
#include <map>
#include <string>

class ChipMemory {
public:
    std::uint16_t word(std::uint32_t address, std::uint16_t blank) const;
    void setWord(std::uint32_t address, std::uint16_t value);
    // Whether the word was written since it was last erased.
    bool holds(std::uint32_t address) const { return m_words.contains(address); }
    // Forgets the words of [start, start + size): they read blank again.
    void erase(std::uint32_t start, std::uint32_t size);
    std::size_t size() const { return m_words.size(); }

    // A missing file is an empty memory; false when the file cannot be read.
    bool load(const std::string& path, std::string& error);
    bool save(const std::string& path, std::string& error) const;

private:
    std::map<std::uint32_t, std::uint16_t> m_words;
};
