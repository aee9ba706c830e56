#pragma once
// The factory's oscillator calibration word of chips that have one (the
// chip's facts name it): a bulk erase clears it, and programming the
// program area overwrites it with whatever the image holds there. A job that
// erases or programs such a chip reads the word first and keeps it: the
// words sent carry it, an erase alone is followed by writing it back, and a
// last read checks that the chip still holds it. An image whose own word
// differs replaces it only when the operator allows it.

#include <cstdint>
#include <optional>

#include "ops/factorykeeper.h"
#include "ops/jobdisplay.h"
#include "ops/jobenvironment.h"
#include "ops/operatorturns.h"

class CalibrationKeeper final : public FactoryKeeper {
public:
    // The three outlive the keeper.
    CalibrationKeeper(JobEnvironment& env, OperatorTurns& turns, JobReport& report);

    // Whether the current chip has a calibration word in its program area.
    bool applies() const override { return m_address.has_value(); }

    // Reads the chip's word and, for a job that programs the program area
    // (programs), makes the image carry it. Fails when the read fails, or
    // when the image holds another word the operator did not allow to
    // replace it (refused() then says so).
    std::uint8_t keep(DeviceSteps& steps, bool programs) override;
    // After an erase that programs nothing: writes the kept word back, the
    // rest of the program area blank, from words of its own (the image and
    // its marks stay as they are).
    std::uint8_t restore(DeviceSteps& steps) override;
    // Reads the word again: the chip must hold the word kept.
    std::uint8_t check(DeviceSteps& steps) override;

    bool refused() const { return m_refused; }
    // The word the chip is to hold after the job; none when there was none
    // to keep (the chip's word read erased).
    std::optional<std::uint16_t> kept() const { return m_kept; }
    std::optional<std::uint32_t> address() const { return m_address; }

private:
    JobEnvironment& m_env;
    OperatorTurns& m_turns;
    JobReport& m_report;
    std::optional<std::uint32_t> m_address;  // word address in the chip
    std::optional<std::uint16_t> m_kept;
    bool m_refused = false;
};
