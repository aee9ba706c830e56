#include "production/productionlog.h"

#include <chrono>
#include <cstdio>

#include "ops/joboutcome.h"
#include "production/csvtext.h"
#include "text/cp1251.h"

namespace {
// Room set aside for each line owed: a line is at most the failure text's
// length plus the other fields, a few hundred bytes.
constexpr std::uint64_t kLineRoom = 4096;  // bytes

std::string fixed2(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// text cut to at most bytes, not inside a UTF-8 character, "…" added when cut.
std::string cutUtf8(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "\xE2\x80\xA6";
}

std::string errorNaming(const std::filesystem::path& path, const std::string& error) {
    return "the production log " + path.string() + " " + error;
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

std::string productionLogHeader(LogColumns columns) {
    std::string header(kFirstLogHeader);
    if (columns >= LogColumns::kWords) header += ",words_sha256";
    if (columns >= LogColumns::kChecksum) header += ",checksum";
    return header;
}

std::string productionLogLine(const UnitRecord& record, LogColumns columns) {
    std::string line = csvField(record.utcTime) + ',' + csvField(record.port) + ',' + csvField(record.chip) + ',' +
                       csvField(record.imageSha256) + ',' +
                       (record.serial ? std::to_string(*record.serial) : std::string()) + ',' +
                       (record.passed ? "pass" : "fail") + ',' + fixed2(record.seconds) + ',' +
                       csvField(record.failingStep) + ',' + csvField(cutUtf8(record.failureText, kLongestFailureText));
    if (columns >= LogColumns::kWords) line += ',' + csvField(record.wordsSha256);
    if (columns >= LogColumns::kChecksum) line += ',' + csvField(record.checksum);
    return line;
}

ProductionLog::ProductionLog(RecordFile file) : m_file(std::move(file)) {
    // A log begun with an older header keeps its columns: every line of a
    // file matches its header.
    std::string header =
        m_file.readStart(productionLogHeader(LogColumns::kChecksum).size() + 2).value_or(std::string());
    header = header.substr(0, header.find('\n'));
    if (!header.empty() && header.back() == '\r') header.pop_back();
    for (const LogColumns older : {LogColumns::kFirst, LogColumns::kWords})
        if (header == productionLogHeader(older)) m_columns = older;
}

std::unique_ptr<ProductionLog> ProductionLog::open(const std::filesystem::path& path, std::string& error) {
    std::optional<RecordFile> file = RecordFile::open(path, error, productionLogHeader());
    if (!file) {
        error = errorNaming(path, error);
        return nullptr;
    }
    std::unique_ptr<ProductionLog> log(new ProductionLog(std::move(*file)));
    if (!log->m_file.reserve(kLineRoom, error)) {
        error = errorNaming(log->path(), error);
        return nullptr;
    }
    return log;
}

bool ProductionLog::reserveLine(std::string& error) {
    const std::lock_guard lock(m_mutex);
    if (!m_file.reserve(kLineRoom * static_cast<std::uint64_t>(m_owed + 1), error)) {
        error = errorNaming(path(), error);
        return false;
    }
    ++m_owed;
    return true;
}

bool ProductionLog::append(const UnitRecord& record, std::string& error) {
    const std::lock_guard lock(m_mutex);
    if (m_owed > 0) --m_owed;
    if (m_file.append(productionLogLine(record, m_columns) + "\r\n", error)) return true;
    error = errorNaming(path(), error);
    return false;
}
