#pragma once
// The calibration words read from chips, one file per chip type in the
// user's data folder (~/.local/share/brisel18/calibration/PIC12F675.txt),
// a line per word read: when, the word address and the word. Kept to the
// last lines, so a word lost by a mishap can be looked up and written back.

#include <QString>

#include "ops/calibrationbackup.h"

class CalibrationBackupFile final : public CalibrationBackup {
public:
    // folder: where the files go; empty for the user's data folder.
    explicit CalibrationBackupFile(QString folder = {});
    void record(const ChipRecord& chip, std::uint32_t address, std::uint16_t word) override;

    // The file of a chip type.
    QString pathFor(const ChipRecord& chip) const;

    static constexpr int kKeptLines = 1000;

private:
    QString m_folder;
};
