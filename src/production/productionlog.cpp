#include "production/productionlog.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "files/platformsync.h"
#include "ops/joboutcome.h"
#include "text/cp1251.h"

namespace {
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string fixed2(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}
}  // namespace

std::string utcTimestamp() {
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{now - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

void describeFailure(const JobOutcome& outcome, UnitRecord& record) {
    record.failingStep.clear();
    record.failureText.clear();
    if (outcome.status == JobStatus::kDone) return;
    record.failingStep = cp1251::toUtf8(outcome.failingStep);
    if (outcome.status == JobStatus::kRefused) record.failureText = cp1251::toUtf8(outcome.refusal);
    for (const ReportEntry& line : outcome.report) {
        if (line.colour != ReportColour::kRed) continue;
        if (!record.failureText.empty()) record.failureText += " / ";
        record.failureText += cp1251::toUtf8(line.text);
    }
}

std::string productionLogHeader() { return "utc_time,port,chip,image_sha256,serial,result,seconds,failing_step,report"; }

std::string productionLogLine(const UnitRecord& record) {
    return csvField(record.utcTime) + ',' + csvField(record.port) + ',' + csvField(record.chip) + ',' +
           csvField(record.imageSha256) + ',' + (record.serial ? std::to_string(*record.serial) : std::string()) +
           ',' + (record.passed ? "pass" : "fail") + ',' + fixed2(record.seconds) + ',' +
           csvField(record.failingStep) + ',' + csvField(record.failureText);
}

ProductionLog::ProductionLog(std::filesystem::path path) : m_path(std::move(path)) {}

bool ProductionLog::append(const UnitRecord& record, std::string& error) {
    const std::lock_guard lock(m_mutex);
    std::error_code ec;
    const bool fresh = !std::filesystem::exists(m_path, ec) || std::filesystem::file_size(m_path, ec) == 0;
    std::string text;
    if (fresh) text = productionLogHeader() + "\r\n";
    text += productionLogLine(record) + "\r\n";
    {
        std::ofstream out(m_path, std::ios::binary | std::ios::app);
        if (!out) {
            error = "cannot open the production log " + m_path.string() + " for appending";
            return false;
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            error = "cannot write the production log " + m_path.string();
            return false;
        }
    }
    // A new file's entry in its folder must last as well as its line.
    if (!platformsync::syncFile(m_path) || (fresh && !platformsync::syncFolder(m_path.parent_path()))) {
        error = "cannot make the production log " + m_path.string() + " durable on the disk";
        return false;
    }
    return true;
}
