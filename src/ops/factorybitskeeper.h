#pragma once
// The factory's bits in a configuration word of chips that have some (the
// band-gap calibration BG1:BG0 of the PIC12F629/675 and PIC16F630/676; the
// chip's facts name the word and the bits): a bulk erase clears them, and
// programming the configuration writes the image's bits in their place. A
// job that erases the chip or programs its configuration reads them first;
// the configuration it writes carries them (the operator's image takes
// them, as the chip's own), an erase that programs no configuration is
// followed by writing them back, and a last read checks that the chip still
// holds them.

#include <cstdint>
#include <optional>

#include "ops/factorykeeper.h"
#include "ops/jobdisplay.h"
#include "ops/jobenvironment.h"
#include "ops/operatorturns.h"

class FactoryBitsKeeper final : public FactoryKeeper {
public:
    // The three outlive the keeper.
    FactoryBitsKeeper(JobEnvironment& env, OperatorTurns& turns, JobReport& report);

    // Whether the current chip has factory bits in a configuration word it
    // has.
    bool applies() const override { return m_address.has_value(); }

    // Reads the chip's bits and, for a job that programs the configuration
    // (programsConfig), puts them into the configuration word to be written.
    std::uint8_t keep(DeviceSteps& steps, bool programsConfig) override;
    // After an erase that programs no configuration: writes the word back,
    // blank but for the kept bits, from words of its own (the operator's
    // configuration stays as it is).
    std::uint8_t restore(DeviceSteps& steps) override;
    // Reads the word again: the chip must hold the kept bits.
    std::uint8_t check(DeviceSteps& steps) override;

private:
    // The configuration written with word at the kept address and every
    // other word as it stands; false when the grid refused it.
    bool placeWord(std::uint16_t word);

    JobEnvironment& m_env;
    OperatorTurns& m_turns;
    JobReport& m_report;
    std::optional<std::uint32_t> m_address;  // the configuration word's address
    std::uint16_t m_mask = 0;                // the factory's bits in it
    std::optional<std::uint16_t> m_kept;     // those bits as the chip held them
};
