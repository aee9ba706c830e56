#pragma once
// Where a production line's serial numbers come from. A unit takes the
// next number before it is programmed; the number is used up only when
// the unit passed, and a failed unit gives it back for the next unit to
// take. With a file, the file holds the next number never used (decimal
// text, one line), created from the first number when it is missing, and
// is rewritten in one durable step after every passing unit, so a number
// is never given to two units, across runs and power cuts. A number given
// back and not taken again before the program ends is left unused.
// Several ports take numbers at once.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>

class FileSystem;

class SerialNumbers {
public:
    // Numbers from first on, kept in memory only.
    explicit SerialNumbers(std::uint64_t first, std::uint64_t largest);

    // Numbers kept in file: its number when it exists (first is then not
    // used), else first, with the file created. nullopt with error (UTF-8)
    // set when the file cannot be read, holds no number, or cannot be made.
    static std::optional<SerialNumbers> fromFile(FileSystem& fileSystem, const std::filesystem::path& file,
                                                 std::optional<std::uint64_t> first, std::uint64_t largest,
                                                 std::string& error);

    SerialNumbers(SerialNumbers&& other) noexcept;
    SerialNumbers& operator=(SerialNumbers&&) = delete;

    // The next number for a unit; nullopt when the numbers have gone past
    // largest.
    std::optional<std::uint64_t> take();
    // The unit with number passed: used up, and the file rewritten. False
    // with error set when the file could not be rewritten (the number is
    // still used up).
    bool passed(std::uint64_t number, std::string& error);
    // The unit with number failed: the next unit takes it again.
    void failed(std::uint64_t number);

    // The number the file holds now (the next never given to a passing unit).
    std::uint64_t nextUnused() const;

private:
    SerialNumbers(std::uint64_t first, std::uint64_t largest, FileSystem* fileSystem, std::filesystem::path file);
    bool writeFile(std::uint64_t next, std::string& error);

    mutable std::mutex m_mutex;
    std::uint64_t m_next;         // never handed out yet
    std::uint64_t m_fileNext;     // past every passed number
    std::uint64_t m_largest;
    std::set<std::uint64_t> m_returned;
    FileSystem* m_fileSystem = nullptr;
    std::filesystem::path m_file;
};
