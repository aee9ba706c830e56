#pragma once
// The journal beside a serial counter file: a line for every number a unit
// took and a line for how that unit ended, each written and synced before
// the act it tells of. The counter moves past a number before the unit's
// chip is touched, so a unit cut off by a kill or a power cut leaves its
// number used, a gap and never a duplicate; the journal says which numbers
// such gaps are, so that their chips can be looked for.
//
// CSV (csvtext.h), CR LF line ends, a header line first:
//   utc_time,event,serial,port
// events:
//   opened  a run took the counter file over; serial is the number it held
//   taken   a unit got serial; its chip may hold it from here on
//   passed  the unit with serial passed
//   failed  the unit with serial failed or never started; the number goes
//           to the next unit of the run, or stays unused
// A unit's end is written after its production log line, so an end here
// always has its line there; a number cut off between the two is left
// unexplained, to be looked for.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

enum class SerialEvent { kOpened, kTaken, kPassed, kFailed };

// "serial.txt" -> "serial.txt.journal", beside the file.
std::filesystem::path serialJournalPath(const std::filesystem::path& counterFile);

std::string serialJournalHeader();
// One line without its line end.
std::string serialJournalLine(const std::string& utcTime, SerialEvent event, std::uint64_t serial,
                              const std::string& port);

// What a journal tells of the numbers below the counter's.
struct SerialAccount {
    struct Unexplained {
        std::uint64_t serial = 0;
        std::string utcTime;  // when it was taken
        std::string port;
    };
    std::uint64_t passed = 0;  // numbers whose unit passed
    // Failed units' numbers that no later unit took: unused.
    std::vector<std::uint64_t> unused;
    // Taken with no end: the unit was cut off, and its chip may hold the
    // number. A number taken again after an "opened" at or below it never
    // reached a chip (the run stopped between its journal line and its
    // counter) and is not counted.
    std::vector<Unexplained> unexplained;
};

// counterNext: the number the counter file holds now.
SerialAccount accountSerials(std::string_view journal, std::uint64_t counterNext);
