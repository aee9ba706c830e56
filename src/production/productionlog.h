#pragma once
// The production log: one CSV line per unit a line programmed, appended to a
// file the operator names and made durable before the next unit starts, so
// that a power cut loses no unit already passed. The first line of a new
// file names the columns. The file is UTF-8 (the report's Windows-1251
// texts are converted), fields quoted where they hold a comma, a quote or a
// line break, lines ended by CR LF as RFC 4180 has them.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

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
};

// The current time as the log writes it.
std::string utcTimestamp();

// failingStep and failureText of a unit that came to outcome; both empty for
// a job that was done.
void describeFailure(const JobOutcome& outcome, UnitRecord& record);

// The header line and a unit's line, each without its line end.
std::string productionLogHeader();
std::string productionLogLine(const UnitRecord& record);

class ProductionLog {
public:
    explicit ProductionLog(std::filesystem::path path);

    const std::filesystem::path& path() const { return m_path; }

    // Appends the unit's line (after the header when the file is new or
    // empty), flushes and syncs it. False, with error (UTF-8) set, when the
    // line could not be made durable. Units of several ports may append at
    // once: their lines never mix.
    bool append(const UnitRecord& record, std::string& error);

private:
    std::filesystem::path m_path;
    std::mutex m_mutex;
};
