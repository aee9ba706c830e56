#pragma once
// The operator's turns of a job on the command line, taken at once: the
// command line has already said what to do and nobody sits at a dialog. A
// job starts as soon as it asks, the user job runs once with the marks it
// stored and then ends, the end of a job needs nobody to see it, and
// nothing cancels a job yet (an interrupt handler would answer
// cancelRequested here and raise the link's abort flag).

#include "ops/operatorturns.h"

class ConsoleTurns final : public OperatorTurns {
public:
    bool confirmStart() override { return true; }

    // The stored marks for the first run, then the end of the job; the next
    // user job starts afresh.
    std::optional<Marks> nextUserRun(const Marks& stored) override {
        m_userRunGiven = !m_userRunGiven;
        if (!m_userRunGiven) return std::nullopt;
        return stored;
    }

    void acknowledgeEnd(int autoCloseMs) override { (void)autoCloseMs; }
    bool cancelRequested() const override { return false; }
    void clearCancel() override {}

private:
    bool m_userRunGiven = false;
};
