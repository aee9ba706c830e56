#pragma once
// The operator's turns of a job on the command line, taken at once: the
// command line has already said what to do and nobody sits at a dialog. A
// job starts as soon as it asks, the user job runs once with the marks it
// stored and then ends, and the end of a job needs nobody to see it. An
// interrupt (SIGINT, SIGTERM) is the operator's cancel: it stays until the
// program ends, since the run ends with the job it stopped (ConsolePump
// raises the link's abort flag for the wait it meets).

#include "interrupts.h"
#include "ops/operatorturns.h"

class ConsoleTurns final : public OperatorTurns {
public:
    // allowProtect: the command line said --allow-protect. Without it a
    // protecting configuration is refused before the port opens; this is
    // the job's own guard behind that check. overwriteCalibration: it said
    // --overwrite-calibration, which only the chip's answer can ask for.
    ConsoleTurns(bool allowProtect, bool overwriteCalibration)
        : m_allowProtect(allowProtect), m_overwriteCalibration(overwriteCalibration) {}

    bool confirmStart() override { return true; }
    bool allowProtection(const std::vector<ProtectionChoice>&) override { return m_allowProtect; }
    bool allowCalibrationOverwrite(std::uint32_t, std::uint16_t, std::uint16_t) override {
        return m_overwriteCalibration;
    }

    // The stored marks for the first run, then the end of the job; the next
    // user job starts afresh.
    std::optional<Marks> nextUserRun(const Marks& stored) override {
        m_userRunGiven = !m_userRunGiven;
        if (!m_userRunGiven) return std::nullopt;
        return stored;
    }

    void acknowledgeEnd(int autoCloseMs) override { (void)autoCloseMs; }
    bool cancelRequested() const override { return interrupts::received() != 0; }
    // An interrupt is not taken back by the next job's start.
    void clearCancel() override {}

private:
    bool m_allowProtect;
    bool m_overwriteCalibration;
    bool m_userRunGiven = false;
};
