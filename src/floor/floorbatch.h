#pragma once
// A batch of the floor: one chip type programmed from one image, its units
// numbered from first to last by a serial stamp (production/serialstamp.h)
// that every station writes alike.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "production/serialstamp.h"

class PgConnection;

// What becomes of a failed unit's number.
enum class FailedNumbers {
    kReuse,  // the next unit takes it
    kVoid,   // never handed out again
};

struct FloorBatch {
    std::int64_t id = 0;  // the server's; 0 for a batch not yet made
    std::string name;     // UTF-8
    std::string chip;     // "GROUP/NAME", UTF-8
    std::string imageSha256;
    SerialStamp stamp;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    FailedNumbers failed = FailedNumbers::kReuse;
};

std::string failedNumbersName(FailedNumbers policy);  // "reuse", "void"
std::optional<FailedNumbers> failedNumbersNamed(const std::string& name);

// Makes batch on the server, its counter at first. False with error set
// when it cannot (a batch of that name exists, first above last...).
bool createFloorBatch(PgConnection& connection, const FloorBatch& batch, std::string& error);
// Every batch, oldest first; nullopt with error set when they cannot be read.
std::optional<std::vector<FloorBatch>> floorBatches(PgConnection& connection, std::string& error);
// The batch named name; nullopt with error set when there is none.
std::optional<FloorBatch> floorBatchNamed(PgConnection& connection, const std::string& name, std::string& error);
