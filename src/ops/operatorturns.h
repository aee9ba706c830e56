#pragma once
// The operator's turns in a job: the moments a job waits for a person to
// start it, to choose the steps of the user job, to see the end, or stops
// because they cancelled. The window answers with its dialog's buttons; the
// command-line tool answers at once, as its command line already said what
// to do. Nothing else of a job waits for the operator.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "config/protection.h"
#include "ops/jobdisplay.h"

class OperatorTurns {
public:
    using Marks = std::array<bool, JobDialogSetup::kBoxCount>;

    virtual ~OperatorTurns() = default;

    // Waits until the operator starts the job (true) or cancels it (false).
    // Nothing has gone to the device yet.
    virtual bool confirmStart() = 0;
    // The job is about to program a configuration that locks the chip
    // (choices: the protecting fields with their options): true when the
    // operator means it. Asked at most once a job, before anything of the
    // run that would program it has gone to the device.
    virtual bool allowProtection(const std::vector<ProtectionChoice>& choices) = 0;
    // The image's word at the chip's calibration word (address) differs
    // from the one the chip holds: true when the operator means the image's
    // to replace it. Asked after the chip's word was read, before anything
    // was written.
    virtual bool allowCalibrationOverwrite(std::uint32_t address, std::uint16_t chipWord, std::uint16_t imageWord) = 0;
    // The user job waits for the operator's next run: the six marks to run
    // with, or nullopt when the operator ends the job. stored are the marks
    // the boxes were filled with, the operator's last choice.
    virtual std::optional<Marks> nextUserRun(const Marks& stored) = 0;
    // The job is over and its last line written: waits until the operator
    // dismisses the report. With autoCloseMs above 0 (a successful job whose
    // report nobody asked to keep) it also ends by itself after that long.
    virtual void acknowledgeEnd(int autoCloseMs) = 0;

    // Whether the operator has cancelled ("Отмена") since the last
    // clearCancel. The link's own waits stop at once on the same click, through
    // its abort flag; the job looks here after each step.
    virtual bool cancelRequested() const = 0;
    virtual void clearCancel() = 0;
};
