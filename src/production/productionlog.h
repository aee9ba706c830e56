#pragma once
// The production log: one CSV line per unit a line programmed, in a file
// the operator names. The first line names the columns. The file is UTF-8
// (the report's Windows-1251 texts are converted), fields quoted where
// they hold a comma, a quote or a line break, lines ended by CR LF as RFC
// 4180 has them.
//
// A unit's line must exist whenever the unit is reported as passed, so the
// log is a record file (files/recordfile.h): one owner for as long as it is
// open, links followed, a torn last line set aside at the open, each line
// synced before append() returns, and room for a unit's line set aside
// before its chip is touched.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "files/recordfile.h"

struct JobOutcome;

struct UnitRecord {
    std::string utcTime;       // "2026-12-16T19:30:00Z"
    std::string port;          // as the operator named it: "COM1", "/dev/ttyUSB0"
    std::string chip;          // "PIC16/PIC16F877A", UTF-8
    std::string imageSha256;   // 64 lower-case hex digits of the image file's bytes; empty: none
    std::optional<std::uint64_t> serial;
    bool passed = false;
    double seconds = 0;
    std::string failingStep;   // UTF-8; empty when passed
    std::string failureText;   // UTF-8, the report's red lines joined by " / "; empty when passed
    // 64 lower-case hex digits of the words the unit's jobs programmed
    // (production/programmedwords.h); empty: not known.
    std::string wordsSha256;
    // The image's checksum as the chip maker's tools show it, four hex
    // digits (session/imagechecksum.h); empty: not known.
    std::string checksum;
};

// The current time as the log writes it.
std::string utcTimestamp();

// failingStep and failureText of a unit that came to outcome; both empty for
// a job that was done.
void describeFailure(const JobOutcome& outcome, UnitRecord& record);

// The columns a log has: each header its program ever began a log with.
// A log goes on with the columns of the header it began with, so that every
// line of a file matches its header; columns are only ever added at the end.
enum class LogColumns : std::uint8_t {
    kFirst,     // up to report
    kWords,     // and words_sha256
    kChecksum,  // and checksum: the header of a new log
};

// The header line and a unit's line, each without its line end. A failure
// text longer than kLongestFailureText bytes is cut there (on a character's
// boundary, with "…" after it), so that a line fits the room set aside.
std::string productionLogHeader(LogColumns columns = LogColumns::kChecksum);
std::string productionLogLine(const UnitRecord& record, LogColumns columns = LogColumns::kChecksum);
inline constexpr std::size_t kLongestFailureText = 2048;
inline constexpr std::string_view kFirstLogHeader =
    "utc_time,port,chip,image_sha256,serial,result,seconds,failing_step,report";

class ProductionLog {
public:
    // Opens the log (made with its header when new or empty), takes it for
    // this process and sets aside room for one line, so that a log that
    // cannot be written is found before the first unit. nullptr with error
    // (UTF-8, naming the file) when any of that fails.
    static std::unique_ptr<ProductionLog> open(const std::filesystem::path& path, std::string& error);

    // The file written, links followed.
    const std::filesystem::path& path() const { return m_file.path(); }
    // The torn last line the file ended in, set aside in tornLinesPath(path())
    // at the open; empty when it ended whole.
    const std::string& mendedFragment() const { return m_file.mendedFragment(); }

    // Sets aside room on the disk for one more unit's line, before that unit
    // touches its chip. False with error when the disk cannot take it.
    bool reserveLine(std::string& error);
    // Appends the unit's line and syncs it. False, with error set, when the
    // line could not be made durable; the file then holds no part of it.
    // Units of several ports may append at once: their lines never mix.
    bool append(const UnitRecord& record, std::string& error);

private:
    explicit ProductionLog(RecordFile file);

    RecordFile m_file;
    // The columns of the header the file began with.
    LogColumns m_columns = LogColumns::kChecksum;
    std::mutex m_mutex;
    // Lines set aside room for and not yet written.
    int m_owed = 0;
};
