#pragma once
// Helpers shared by the chip database tests: a private folder per test and
// database files built from (group, chip) pairs.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "chipdb/chiprecord.h"

class ChipStore;

namespace chipdbtest {

// A fresh empty folder, removed with everything in it at the end of scope.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// A record whose tag lands in ProgSize, so that records with the same key
// can still be told apart.
ChipRecord makeChip(const std::string& group, const std::string& chip, std::uint32_t tag = 0);

struct Pair {
    std::string group;
    std::string chip;
};
// Records tagged with their position in the file (1, 2, ...).
std::vector<ChipRecord> makeChips(const std::vector<Pair>& pairs);

// "A[x,z] B[y]": the store's lists as the user sees them.
std::string listing(const ChipStore& db);

std::string recordBytes(const std::vector<ChipRecord>& records);
void writeFile(const std::filesystem::path& path, const std::string& bytes);
std::string readFile(const std::filesystem::path& path);

}  // namespace chipdbtest
