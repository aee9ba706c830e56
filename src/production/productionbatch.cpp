#include "production/productionbatch.h"

#include <fstream>
#include <iterator>

#include "production/serialjournal.h"

namespace {
// The event field of a journal line: utc_time,event,serial,port.
std::string_view eventOf(std::string_view line) {
    const std::size_t first = line.find(',');
    if (first == std::string_view::npos) return {};
    const std::size_t second = line.find(',', first + 1);
    return line.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
}
}  // namespace

BatchTally tallyJournal(std::string_view journal) {
    BatchTally tally;
    while (!journal.empty()) {
        const std::size_t end = journal.find('\n');
        const std::string_view line = journal.substr(0, end);
        journal.remove_prefix(end == std::string_view::npos ? journal.size() : end + 1);
        const std::string_view event = eventOf(line);
        if (event == "passed") ++tally.passed;
        else if (event == "failed") ++tally.failed;
    }
    return tally;
}

std::string CounterFileBatch::name() const {
    const std::u8string name = m_numbers->file().filename().u8string();
    return std::string(name.begin(), name.end());
}

std::optional<BatchTally> CounterFileBatch::tally(std::string& error) const {
    const std::filesystem::path journal = serialJournalPath(m_numbers->file());
    std::ifstream in(journal, std::ios::binary);
    if (!in) {
        const std::u8string path = journal.u8string();
        error = "cannot read " + std::string(path.begin(), path.end());
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return tallyJournal(text);
}
