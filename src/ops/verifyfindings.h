#pragma once
// The judging half of a read of the chip: each block the device sends is
// compared with what the read expects (the image for a verify, blank words
// for a blank check), and once the chip is read the findings are gathered:
// the words that differ, whether the configuration's protection explains
// them, whether the signature names another type. The lines the findings
// make are handed back, never written: the step that reads reports them in
// its own order and colour, and owns the exchange with the device.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/joboutcome.h"
#include "ops/readmode.h"

class ChipSession;

// Where a block read from the chip went.
struct BlockCheck {
    bool inArea = false;
    bool equal = false;
    std::string error;
};

class VerifyFindings {
public:
    // The session's areas, image and configuration are what the blocks are
    // compared with; the session must outlive the findings.
    explicit VerifyFindings(ChipSession& session);

    // A read of the chip begins: the configuration's differences of the last
    // read are forgotten. The findings kept for the job stay until the next
    // gather.
    void beginRead();

    // A block read in a verify (kReadVerify, kReadVerifyNoCfg). Each area's
    // words become its reference, so gatherDifferences finds them later; the
    // configuration's differing words are kept at once, the grid keeping no
    // reference. The signature always counts equal: it is the chip's own.
    BlockCheck VerifyBlock(std::string_view text, ReadMode mode);
    // A block read in a blank check (kReadBlank keeps the words as each
    // area's reference, kReadBlankTest stores nothing).
    BlockCheck BlankBlock(std::string_view text, ReadMode mode);

    // A fail-fast read ends at this block, which differs: its first
    // differing word becomes the only finding. Returns the line naming that
    // word, none when no word of an area or the configuration differs.
    std::optional<std::string> stopAtFirstDifference(std::string_view text, ReadMode mode);
    // After a whole verify found the chip different: the areas' differing
    // words, then the configuration's, become the findings.
    void gatherDifferences();
    // After a verify found the chip different: the line naming the
    // configuration's protection options, when some protect; the protection,
    // not the chip, is then the likely cause.
    std::optional<std::string> noteProtection();
    // The line saying that signature (the first signature word read) names
    // another type than the current chip's; none when it names no other. A
    // wrong chip replaces the differences found: they say nothing then.
    std::optional<std::string> wrongChipFound(std::optional<std::uint16_t> signature);

    // The differing words in area and address order, at most
    // JobOutcome::kMaxDifferences; and how many there were in all.
    const std::vector<VerifyDifference>& differences() const { return m_differences; }
    std::size_t differenceCount() const { return m_differenceCount; }
    bool protectionLikely() const { return m_protectionLikely; }
    bool wrongChip() const { return m_wrongChip; }

private:
    // The words of a block read from the chip that differ from what mode
    // expects (the image, or blank): in the program, data and identifier
    // areas when withAreas, and in the configuration by the bits some
    // option fixes.
    std::vector<VerifyDifference> blockDifferences(std::string_view text, ReadMode mode, bool withAreas);
    void clearDifferences();
    void noteDifference(const VerifyDifference& difference);

    ChipSession& m_session;
    std::vector<VerifyDifference> m_configDifferences;
    std::vector<VerifyDifference> m_differences;
    std::size_t m_differenceCount = 0;
    bool m_protectionLikely = false;
    bool m_wrongChip = false;
};
