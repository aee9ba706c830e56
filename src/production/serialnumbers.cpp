#include "production/serialnumbers.h"

#include <charconv>
#include <vector>

#include "files/filesystem.h"
#include "files/scratchfile.h"

namespace {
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

SerialNumbers::SerialNumbers(std::uint64_t first, std::uint64_t largest)
    : SerialNumbers(first, largest, nullptr, {}) {}

SerialNumbers::SerialNumbers(std::uint64_t first, std::uint64_t largest, FileSystem* fileSystem,
                             std::filesystem::path file)
    : m_next(first), m_fileNext(first), m_largest(largest), m_fileSystem(fileSystem), m_file(std::move(file)) {}

SerialNumbers::SerialNumbers(SerialNumbers&& other) noexcept
    : m_next(other.m_next),
      m_fileNext(other.m_fileNext),
      m_largest(other.m_largest),
      m_returned(std::move(other.m_returned)),
      m_fileSystem(other.m_fileSystem),
      m_file(std::move(other.m_file)) {}

std::optional<SerialNumbers> SerialNumbers::fromFile(FileSystem& fileSystem, const std::filesystem::path& file,
                                                     std::optional<std::uint64_t> first, std::uint64_t largest,
                                                     std::string& error) {
    if (std::unique_ptr<File> in = fileSystem.openRead(file)) {
        std::vector<std::uint8_t> bytes(64);
        const std::ptrdiff_t got = in->read(bytes);
        if (got < 0) {
            error = "--serial-file " + file.string() + ": cannot be read";
            return std::nullopt;
        }
        const std::optional<std::uint64_t> next =
            got < static_cast<std::ptrdiff_t>(bytes.size())
                ? parseSerialFile(std::string(bytes.begin(), bytes.begin() + got))
                : std::nullopt;
        if (!next) {
            error = "--serial-file " + file.string() + ": holds no serial number (one decimal number expected)";
            return std::nullopt;
        }
        return SerialNumbers(*next, largest, &fileSystem, file);
    }
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        error = "--serial-file " + file.string() + ": cannot be read";
        return std::nullopt;
    }
    if (!first) {
        error = "--serial-file " + file.string() + " does not exist: give --serial START for its first number";
        return std::nullopt;
    }
    SerialNumbers numbers(*first, largest, &fileSystem, file);
    if (!numbers.writeFile(*first, error)) return std::nullopt;
    return numbers;
}

std::optional<std::uint64_t> SerialNumbers::take() {
    const std::lock_guard lock(m_mutex);
    if (!m_returned.empty()) {
        const std::uint64_t number = *m_returned.begin();
        m_returned.erase(m_returned.begin());
        return number;
    }
    if (m_next > m_largest) return std::nullopt;
    return m_next++;
}

bool SerialNumbers::passed(std::uint64_t number, std::string& error) {
    const std::lock_guard lock(m_mutex);
    if (number < m_fileNext) return true;
    m_fileNext = number + 1;
    if (m_fileSystem == nullptr) return true;
    return writeFile(m_fileNext, error);
}

void SerialNumbers::failed(std::uint64_t number) {
    const std::lock_guard lock(m_mutex);
    m_returned.insert(number);
}

std::uint64_t SerialNumbers::nextUnused() const {
    const std::lock_guard lock(m_mutex);
    return m_fileNext;
}

bool SerialNumbers::writeFile(std::uint64_t next, std::string& error) {
    const std::string text = std::to_string(next) + "\n";
    std::filesystem::path scratch = m_file;
    scratch += ".new";
    ScratchFile file(*m_fileSystem, scratch, m_file);
    if (file.create() &&
        file.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}) && file.commit())
        return true;
    error = "--serial-file " + m_file.string() + ": cannot be rewritten; the next number is " + std::to_string(next);
    return false;
}
