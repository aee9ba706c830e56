// Which chip of a family a device ID names, on the imported library as it
// ships: the entries a family is read with, the chips an ID names there,
// and the chip the window offers.

#include "session/chipdetection.h"

#include <gtest/gtest.h>

#include <string>

#include "chipdb/chipstore.h"
#include "files/filesystem.h"

namespace {

const std::string kLibrary = BRISEL_DATA_DIR "/imported/DataChip.cfg";

class ChipDetection : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_store.loadDatabase(kLibrary));
        ASSERT_TRUE(readChipFacts(platformFileSystem(), chipFactsPath(kLibrary), m_facts).ok());
    }

    static std::string names(const std::vector<ChipFactsTable::Entry>& entries) {
        std::string text;
        for (const ChipFactsTable::Entry& e : entries) text += (text.empty() ? "" : " ") + e.group + "/" + e.chip;
        return text;
    }

    ChipStore m_store;
    ChipFactsTable m_facts;
};

TEST_F(ChipDetection, AFamilyIsReadOnceForEachWayItsChipsAreEntered) {
    const struct {
        const char* group;
        std::size_t entries;
        std::uint32_t firstSignature;
    } cases[] = {
        {"PIC18", 1, 0x1FFFFF},
        {"PIC16", 2, 0x8006},  // enhanced mid-range at 8006h (PIC16F1xxx come first), mid-range at 2006h
        {"PIC10", 1, 0x2006},  // the 10F32x alone: the 10F20x have none
        {"MCV", 0, 0},         // no chip with a device ID
        {"PIC99", 0, 0},       // no such group
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        const FamilyDetection family = familyDetection(m_store, c.group, m_facts);
        ASSERT_EQ(family.entries.size(), c.entries);
        EXPECT_EQ(family.chips.empty(), c.entries == 0);
        if (c.entries == 0) continue;
        EXPECT_EQ(family.entries.front().SignStart, c.firstSignature);
        for (const ChipRecord& chip : family.chips) {
            EXPECT_EQ(chip.GroupName, c.group);
            EXPECT_TRUE(m_facts.find(chip).deviceId) << chip.ChipName;
        }
    }
}

TEST_F(ChipDetection, AnIdNamesTheChipsOfTheFamilyAloneAndTheWindowOffersAnotherOfTheGroup) {
    auto record = [&](const char* group, const char* chip) {
        ChipRecord r;
        EXPECT_EQ(m_store.readChip(group, chip, r), ChipStore::Outcome::kTrue) << chip;
        return r;
    };
    const ChipRecord pic452 = record("PIC18", "PIC18F452");
    const ChipRecord pic628 = record("PIC16", "PIC16F628A");
    const ChipRecord pic675 = record("PIC12", "PIC12F675");
    const struct {
        const char* group;
        std::uint16_t signature;
        std::uint16_t signMask;
        const ChipRecord* current;
        const char* named;
        const char* offered;  // "" when none
    } cases[] = {
        {"PIC18", 0x0427, 0xFFFF, &pic452, "PIC18/PIC18F452 PIC18/PIC18F4539", ""},
        {"PIC16", 0x0427, 0xFFFF, &pic452, "", ""},
        {"PIC16", 0x0E24, 0x3FFF, &pic628, "PIC16/PIC16F877A", "PIC16F877A"},
        {"PIC12", 0x0E24, 0x3FFF, &pic675, "", ""},
        {"PIC16", 0x3FFF, 0x3FFF, &pic628, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.signature));
        const std::vector<ChipFactsTable::Entry> named = groupChipsNamedBy(m_facts, c.group, c.signature, c.signMask);
        EXPECT_EQ(names(named), c.named);
        const std::optional<ChipFactsTable::Entry> offered = chipToOffer(*c.current, named);
        EXPECT_EQ(offered ? offered->chip : std::string(), c.offered);
    }
    // An ID of another group names chips there, none to offer here.
    EXPECT_FALSE(chipToOffer(pic675, m_facts.chipsNamedBy(0x0E24, 0x3FFF)));
}

}  // namespace
