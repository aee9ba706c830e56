#pragma once
// What the importer's tests share: where the data lie, the imported
// database as records, and the bytes of an Intel HEX file read without the
// program's own codec, so that the codec is checked rather than trusted.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "chipdb/chiprecord.h"

namespace importtest {

inline const std::filesystem::path kGputilsDir = "/usr/share/gputils";
inline const std::filesystem::path kImportedDir = std::filesystem::path(BRISEL_TEST_DATA_DIR) / "../../data/imported";
inline const std::filesystem::path kStarterDir = std::filesystem::path(BRISEL_TEST_DATA_DIR) / "../../data";
inline const std::filesystem::path kAsmDir = std::filesystem::path(BRISEL_TEST_DATA_DIR) / "asm";

bool haveGputils();

std::vector<ChipRecord> readTextDatabase(const std::filesystem::path& path);
const ChipRecord* findChip(const std::vector<ChipRecord>& records, const std::string& name);

// Byte address -> byte of every data record; extended linear address
// records move the upper 16 bits. Fails the calling test on a bad line.
std::map<std::uint32_t, std::uint8_t> hexFileBytes(const std::filesystem::path& path);

}  // namespace importtest

#include "image/intelhexfile.h"

namespace importtest {

// Two file bytes per word as soon as a present program, data, ID or
// configuration area has words wider than a byte.
HexWordFormat imageFormat(const ChipRecord& chip);

}  // namespace importtest
