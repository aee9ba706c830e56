#pragma once
// What the factory wrote into a chip and a job must not lose: the
// oscillator's calibration word (CalibrationKeeper), the band-gap bits of a
// configuration word (FactoryBitsKeeper). A job that erases the chip, or
// writes the memory that holds the value, reads it first (keep), gives it
// back after an erase that writes nothing over it (restore) and reads it
// again at the end (check).

#include <cstdint>

class DeviceSteps;

class FactoryKeeper {
public:
    virtual ~FactoryKeeper() = default;

    // Whether the current chip has such a value in memory it has.
    virtual bool applies() const = 0;
    // Reads the chip's value; writes: the job writes the memory that holds
    // it, so the words written must carry it.
    virtual std::uint8_t keep(DeviceSteps& steps, bool writes) = 0;
    virtual std::uint8_t restore(DeviceSteps& steps) = 0;
    virtual std::uint8_t check(DeviceSteps& steps) = 0;
};
