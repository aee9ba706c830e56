/*
 * Builds chip records, puts them into scratch folders and turns stores and files into strings that
 * a test can compare in one go. makeChips numbers the records, recordBytes joins them in file form
 * and writeFile puts the bytes on disk. readFile returns them unchanged, since both streams are
 * binary.
 */
#include "chipdbtestfiles.h"

#include "chipdb/chipstore.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

namespace chipdbtest {

TempFolder::TempFolder() {
    // The process id separates parallel runs and the counter separates folders within one run, so
    // several can exist at once.
    static std::atomic<int> counter{0};
    m_path = std::filesystem::temp_directory_path() /
             ("chipdb-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

TempFolder::~TempFolder() {
    // With an error code remove_all does not throw on a failed removal; an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

ChipRecord makeChip(const std::string& group, const std::string& chip, std::uint32_t tag) {
    ChipRecord r;
    r.GroupName = group;
    r.ChipName = chip;
    r.ProgType = 2;
    r.ProgSize = tag;
    r.ProgMask = 0x3FFF;
    r.EditorLines[0] = "F00=002007-XXXXXXXXXXXXX011-Osc-RC";
    return r;
}

std::vector<ChipRecord> makeChips(const std::vector<Pair>& pairs) {
    std::vector<ChipRecord> records;
    std::uint32_t tag = 0;
    // The tag is raised before use, so the first record gets 1 and 0 remains makeChip's default.
    for (const auto& p : pairs) records.push_back(makeChip(p.group, p.chip, ++tag));
    return records;
}

std::string listing(const ChipStore& db) {
    std::string out;
    for (int g = 0; g < db.groupCount(); ++g) {
        if (g) out += ' ';
        out += db.groupName(g) + '[';
        for (int c = 0; c < db.chipCount(g); ++c) out += (c ? "," : "") + db.chipName(g, c);
        out += ']';
    }
    return out;
}

std::string recordBytes(const std::vector<ChipRecord>& records) {
    std::string bytes;
    bytes.reserve(records.size() * ChipRecord::kSize);
    for (const auto& r : records) {
        const auto b = r.toBytes();
        bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    return bytes;
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace chipdbtest
