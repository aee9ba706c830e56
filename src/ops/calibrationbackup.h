#pragma once
// Where the calibration words a job reads from chips are recorded, so that a
// word a later mishap loses can still be found and written back by hand.
// The front ends keep a file per chip type in the user's data folder.

#include <cstdint>

struct ChipRecord;

class CalibrationBackup {
public:
    virtual ~CalibrationBackup() = default;
    virtual void record(const ChipRecord& chip, std::uint32_t address, std::uint16_t word) = 0;
};
