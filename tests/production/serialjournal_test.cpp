#include <gtest/gtest.h>

#include "production/serialjournal.h"

namespace {
std::string journal(std::initializer_list<const char*> lines) {
    std::string text = serialJournalHeader() + "\r\n";
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

TEST(SerialJournalTest, LinesAreCsv) {
    EXPECT_EQ(serialJournalLine("2026-12-16T10:00:00Z", SerialEvent::kTaken, 1000, "/dev/by-id/a,b"),
              "2026-12-16T10:00:00Z,taken,1000,\"/dev/by-id/a,b\"");
    EXPECT_EQ(serialJournalPath("/x/serial.txt"), "/x/serial.txt.journal");
}

TEST(SerialJournalTest, AccountsForEveryNumberByItsLastLine) {
    const struct {
        const char* name;
        std::string journal;
        std::uint64_t counter;
        std::uint64_t passed;
        std::vector<std::uint64_t> unused;
        std::vector<std::uint64_t> unexplained;
    } cases[] = {
        {"passed", journal({"t,opened,10,", "t,taken,10,COM1", "t,passed,10,COM1"}), 11, 1, {}, {}},
        {"cut off", journal({"t,opened,10,", "t,taken,10,COM1"}), 11, 0, {}, {10}},
        {"cut off, then the next run", journal({"t,opened,10,", "t,taken,10,COM1", "t,opened,11,", "t,taken,11,COM1",
                                                "t,passed,11,COM1"}),
         12, 1, {}, {10}},
        // The counter was never moved past 10: its chip was never touched.
        {"stopped before the counter", journal({"t,opened,10,", "t,taken,10,COM1", "t,opened,10,"}), 10, 0, {}, {}},
        {"failed and taken again", journal({"t,taken,10,A", "t,failed,10,A", "t,taken,10,B", "t,passed,10,B"}), 11, 1,
         {}, {}},
        {"failed, left unused", journal({"t,taken,10,A", "t,taken,11,B", "t,failed,10,A", "t,passed,11,B"}), 12, 1,
         {10}, {}},
        // Back in the counter: the next run hands it out.
        {"failed at the top", journal({"t,taken,10,A", "t,failed,10,A"}), 10, 0, {}, {}},
        {"a fragment and a stranger's line tell nothing", "t,taken,10,A\r\nt,taken\r\nnoise\r\nt,passed,10,A", 11, 1,
         {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SerialAccount account = accountSerials(c.journal, c.counter);
        EXPECT_EQ(account.passed, c.passed);
        EXPECT_EQ(account.unused, c.unused);
        std::vector<std::uint64_t> unexplained;
        for (const auto& u : account.unexplained) unexplained.push_back(u.serial);
        EXPECT_EQ(unexplained, c.unexplained);
    }
}
}  // namespace
