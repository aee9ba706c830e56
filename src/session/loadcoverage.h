#pragma once
// Whether a file loaded over the areas left words there that it did not set.
// A load does not clear the areas first (an EEPROM file goes onto a program
// that way), so after it the image may be more than the file: what is
// programmed then is not what the file's name and digest say. The words
// that count are those not blank before the load (program, data and
// identifier areas and the configuration words; the signature is the chip's
// and no file's); a word the file's runs cover is the file's, whatever it
// held before.

#include <cstdint>
#include <utility>
#include <vector>

class ChipSession;

class LoadCoverage {
public:
    // Notes the words not blank in session as the load begins.
    explicit LoadCoverage(ChipSession& session);

    // The file set count words from start on.
    void cover(std::uint32_t start, std::uint64_t count);
    // Whether a word not blank before the load lies outside every run the
    // file covered.
    bool othersKept() const;

private:
    // Word addresses, in the chip's one address space.
    std::vector<std::uint32_t> m_heldBefore;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_covered;  // [start, end)
};
