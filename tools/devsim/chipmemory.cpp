/*
 * Keeps chip words in an ordered map and carries them to and from a HEX file. load and save pass
 * address-led text blocks to an IntelHexFile, and the map's ascending order lets save join
 * neighbours into records in one pass.
 */
#include "chipmemory.h"

#include <filesystem>

#include "image/intelhexfile.h"
#include "text/hextext.h"

std::uint16_t ChipMemory::word(std::uint32_t address, std::uint16_t blank) const {
    const auto it = m_words.find(address);
    return it == m_words.end() ? blank : it->second;
}

void ChipMemory::setWord(std::uint32_t address, std::uint16_t value) { m_words[address] = value; }

void ChipMemory::erase(std::uint32_t start, std::uint32_t size) {
    // Neither bound need be a stored key: start 0x2100 with size 0x80 drops 0x2100 to 0x217F and
    // keeps 0x2180.
    m_words.erase(m_words.lower_bound(start), m_words.lower_bound(start + size));
}

bool ChipMemory::load(const std::string& path, std::string& error) {
    m_words.clear();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    IntelHexFile file;
    file.wordFormat = HexWordFormat::kWord;
    DataText block;
    bool ok = file.openRead(path);
    while (ok && file.readBlock(block) && !block.empty()) {
        const std::uint32_t start = HexToValue(std::string_view(block).substr(0, kDataTextAddressDigits)).value;
        for (std::size_t pos = kDataTextAddressDigits, i = 0; pos < block.size(); pos += kDataTextWordDigits, ++i)
            m_words[start + static_cast<std::uint32_t>(i)] =
                static_cast<std::uint16_t>(HexToValue(std::string_view(block).substr(pos, kDataTextWordDigits)).value);
    }
    // The loop also stops on a failed read, so only the error code tells that from the end of the
    // file.
    ok = ok && file.errorCode() == IntelHexFile::kNoError;
    if (!ok) error = file.errorText();
    file.close();
    return ok;
}

bool ChipMemory::save(const std::string& path, std::string& error) const {
    // 16 words a record, the usual width of a HEX file line.
    constexpr std::size_t kRecordWords = 16;
    IntelHexFile file;
    file.wordFormat = HexWordFormat::kWord;
    bool ok = file.openWrite(path);
    DataText block;
    std::uint32_t next = 0;
    const auto flush = [&] {
        if (ok && !block.empty()) ok = file.writeBlock(block);
        block.clear();
    };
    for (const auto& [address, value] : m_words) {
        // A gap or a full record starts a new one: words 0 to 19 and 0x2100 give records at 0, 16
        // and 0x2100.
        if (!block.empty() && (address != next || block.size() >= kDataTextAddressDigits + kRecordWords * kDataTextWordDigits))
            flush();
        if (block.empty()) AppendHex(block, address, kDataTextAddressDigits);
        AppendHex(block, value, kDataTextWordDigits);
        next = address + 1;
    }
    // The last record has no following word to push it out.
    flush();
    if (!ok) error = file.errorText();
    return file.close() && ok;
}
