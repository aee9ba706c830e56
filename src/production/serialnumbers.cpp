#include "production/serialnumbers.h"

#include <charconv>
#include <vector>

#include "files/filesystem.h"
#include "files/linktarget.h"
#include "files/scratchfile.h"
#include "production/productionlog.h"

namespace {
// Room set aside in the journal for each line still to come: a line is a
// time, an event, a number and a port name, far less than this.
constexpr std::uint64_t kJournalLineRoom = 512;  // bytes
// A port name longer than this is cut in the journal, so its line fits.
constexpr std::size_t kLongestPort = 256;

// The number a serial file holds: decimal digits, an optional line end.
std::optional<std::uint64_t> parseSerialFile(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || stop != end) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::uint64_t> readSerialCounter(FileSystem& fileSystem, const std::filesystem::path& file,
                                               bool& missing, std::string& error) {
    missing = false;
    std::unique_ptr<File> in = fileSystem.openRead(file);
    if (!in) {
        std::error_code ec;
        missing = !std::filesystem::exists(file, ec);
        error = "--serial-file " + file.string() + (missing ? ": does not exist" : ": cannot be read");
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(64);
    const std::ptrdiff_t got = in->read(bytes);
    if (got < 0) {
        error = "--serial-file " + file.string() + ": cannot be read";
        return std::nullopt;
    }
    const std::optional<std::uint64_t> next =
        got < static_cast<std::ptrdiff_t>(bytes.size()) ? parseSerialFile(std::string(bytes.begin(), bytes.begin() + got))
                                                        : std::nullopt;
    if (!next) error = "--serial-file " + file.string() + ": holds no serial number (one decimal number expected)";
    return next;
}

SerialNumbers::SerialNumbers(std::uint64_t first, std::uint64_t largest)
    : SerialNumbers(first, largest, nullptr, {}, std::nullopt) {}

SerialNumbers::SerialNumbers(std::uint64_t first, std::uint64_t largest, FileSystem* fileSystem,
                             std::filesystem::path file, std::optional<RecordFile> journal)
    : m_next(first), m_largest(largest), m_fileSystem(fileSystem), m_file(std::move(file)), m_journal(std::move(journal)) {}

SerialNumbers::SerialNumbers(SerialNumbers&& other) noexcept
    : m_next(other.m_next),
      m_largest(other.m_largest),
      m_returned(std::move(other.m_returned)),
      m_open(other.m_open),
      m_fileSystem(other.m_fileSystem),
      m_file(std::move(other.m_file)),
      m_journal(std::move(other.m_journal)) {}

std::optional<SerialNumbers> SerialNumbers::fromFile(FileSystem& fileSystem, const std::filesystem::path& file,
                                                     std::optional<std::uint64_t> first, std::uint64_t largest,
                                                     std::string& error) {
    const std::filesystem::path counter = linkTarget(file);
    // The journal's lock makes the counter this run's: taken first, so that
    // no other run rewrites the counter between its reading and ours.
    std::optional<RecordFile> journal = RecordFile::open(serialJournalPath(counter), error, serialJournalHeader());
    if (!journal) {
        error = "--serial-file " + file.string() + ": its journal " + serialJournalPath(counter).string() + " " + error;
        return std::nullopt;
    }
    bool missing = false;
    std::optional<std::uint64_t> next = readSerialCounter(fileSystem, counter, missing, error);
    if (!next && !missing) return std::nullopt;
    if (!next && !first) {
        error = "--serial-file " + file.string() + " does not exist: give --serial START for its first number";
        return std::nullopt;
    }
    SerialNumbers numbers(next.value_or(first.value_or(0)), largest, &fileSystem, counter, std::move(journal));
    // Both files are written now, not at the first unit: a folder or disk
    // that cannot take them stops the line before any chip.
    if (!numbers.writeCounter(numbers.m_next, error) || !numbers.journal(SerialEvent::kOpened, numbers.m_next, {}, error))
        return std::nullopt;
    return numbers;
}

std::optional<std::uint64_t> SerialNumbers::take(const std::string& port, std::string& error) {
    const std::lock_guard lock(m_mutex);
    const bool reused = !m_returned.empty();
    if (!reused && m_next > m_largest) {
        error = "the serial numbers have run out (the stamp's words hold no larger number)";
        return std::nullopt;
    }
    const std::uint64_t number = reused ? *m_returned.begin() : m_next;
    if (m_journal) {
        // This unit's two lines and the end lines owed by the units still
        // running.
        std::string why;
        if (!m_journal->reserve(kJournalLineRoom * static_cast<std::uint64_t>(m_open + 2), why)) {
            error = "the serial journal " + m_journal->path().string() + " " + why;
            return std::nullopt;
        }
        if (!journal(SerialEvent::kTaken, number, port, error)) return std::nullopt;
        // Past the number on the disk before the number is anyone's. Should
        // a kill come between the two lines, the next run's "opened" tells
        // that this number never reached a chip.
        if (!reused && !writeCounter(number + 1, error)) {
            std::string ignored;
            journal(SerialEvent::kFailed, number, port, ignored);
            return std::nullopt;
        }
    }
    if (reused) m_returned.erase(m_returned.begin());
    else m_next = number + 1;
    ++m_open;
    return number;
}

bool SerialNumbers::passed(std::uint64_t number, const std::string& port, std::string& error) {
    const std::lock_guard lock(m_mutex);
    if (m_open > 0) --m_open;
    return journal(SerialEvent::kPassed, number, port, error);
}

bool SerialNumbers::failed(std::uint64_t number, const std::string& port, const UnitFailure&, std::string& error) {
    const std::lock_guard lock(m_mutex);
    if (m_open > 0) --m_open;
    if (!journal(SerialEvent::kFailed, number, port, error)) return false;
    m_returned.insert(number);
    // Numbers given back at the top of those taken go back into the counter,
    // so the next run starts with them rather than leaving them unused.
    std::uint64_t next = m_next;
    while (next > 0 && m_returned.count(next - 1) != 0) --next;
    if (next == m_next) return true;
    // Not written: the counter stays past them, and this run still gives
    // them to its next units.
    if (!writeCounter(next, error)) return false;
    for (std::uint64_t n = next; n < m_next; ++n) m_returned.erase(n);
    m_next = next;
    return true;
}

std::uint64_t SerialNumbers::nextUnused() const {
    const std::lock_guard lock(m_mutex);
    return m_next;
}

std::string SerialNumbers::mendedJournalFragment() const {
    const std::lock_guard lock(m_mutex);
    return m_journal ? m_journal->mendedFragment() : std::string();
}

bool SerialNumbers::writeCounter(std::uint64_t next, std::string& error) {
    if (m_fileSystem == nullptr) return true;
    const std::string text = std::to_string(next) + "\n";
    std::filesystem::path scratch = m_file;
    scratch += ".new";
    ScratchFile file(*m_fileSystem, scratch, m_file);
    if (file.create() &&
        file.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}) && file.commit())
        return true;
    error = "--serial-file " + m_file.string() + ": cannot be written (is the disk full or the folder read-only?)";
    return false;
}

bool SerialNumbers::journal(SerialEvent event, std::uint64_t number, const std::string& port, std::string& error) {
    if (!m_journal) return true;
    const std::string line =
        serialJournalLine(utcTimestamp(), event, number, port.substr(0, kLongestPort)) + "\r\n";
    if (m_journal->append(line, error)) return true;
    error = "the serial journal " + m_journal->path().string() + " " + error;
    return false;
}
