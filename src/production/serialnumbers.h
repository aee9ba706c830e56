#pragma once
// Where a production line's serial numbers come from. A unit takes its
// number before anything of it is sent to the chip; a unit that failed, or
// never started, gives its number back for the next unit of the run to
// take, and a number given back and not taken again before the run ends
// is left unused (a gap, never a duplicate). Several ports take numbers at
// once.
//
// Kept in a file, the numbers survive runs, kills and power cuts:
// - the counter file holds the next number never taken (decimal text, one
//   line); it is rewritten in one durable step (scratch file, sync,
//   rename) past a number before that number is handed out, so a unit cut
//   off half-way leaves its number used;
// - its journal (serialjournal.h), beside it, says which numbers were
//   taken and how each unit ended, so such a gap is explained;
// - the journal is locked for the whole run: a second process, another
//   station given the same file, is refused with the owner named;
// - a counter file given as a symbolic link is the file the link names.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "files/recordfile.h"
#include "production/serialjournal.h"
#include "production/serialsource.h"

class FileSystem;

// The number a counter file holds: decimal digits, an optional line end.
// nullopt with error (UTF-8) set when the file is missing (missing set),
// unreadable or holds no number.
std::optional<std::uint64_t> readSerialCounter(FileSystem& fileSystem, const std::filesystem::path& file,
                                               bool& missing, std::string& error);

class SerialNumbers final : public SerialSource {
public:
    // Numbers from first on, kept in memory only.
    explicit SerialNumbers(std::uint64_t first, std::uint64_t largest);

    // Numbers kept in file: its number when it exists (first is then not
    // used), else first, with the file made. The file is rewritten and the
    // journal written here, so a folder or a disk that cannot take them is
    // found before any unit. nullopt with error (UTF-8) set when the file
    // cannot be read, holds no number, or cannot be written, or when the
    // journal cannot be written or is another process's.
    static std::optional<SerialNumbers> fromFile(FileSystem& fileSystem, const std::filesystem::path& file,
                                                 std::optional<std::uint64_t> first, std::uint64_t largest,
                                                 std::string& error);

    SerialNumbers(SerialNumbers&& other) noexcept;
    SerialNumbers& operator=(SerialNumbers&&) = delete;

    // The next number for a unit on port, written down as taken: on return
    // the counter file is past it and the journal says so, both on the
    // disk, and room is set aside for the line of how the unit ends.
    // nullopt with error set when the numbers have gone past largest or
    // the files could not be written; the unit must not start then.
    std::optional<std::uint64_t> take(const std::string& port, std::string& error) override;
    // The unit with number passed: the journal says so. False with error
    // set when it could not.
    bool passed(std::uint64_t number, const std::string& port, std::string& error) override;
    // The unit with number failed or never started: the number goes to the
    // next unit, and back into the counter file when no higher number is
    // out (the journal does not keep why). False with error set when a
    // file could not be written; the number is then left used.
    bool failed(std::uint64_t number, const std::string& port, const UnitFailure& failure,
                std::string& error) override;

    // The number the counter holds now: the next never taken.
    std::uint64_t nextUnused() const;
    std::optional<std::uint64_t> nextUntaken() const override { return nextUnused(); }
    // The file the numbers are kept in, links followed; empty in memory.
    const std::filesystem::path& file() const { return m_file; }
    // The journal's torn last line that was set aside at the start; empty
    // when it ended whole.
    std::string mendedJournalFragment() const;

private:
    SerialNumbers(std::uint64_t first, std::uint64_t largest, FileSystem* fileSystem, std::filesystem::path file,
                  std::optional<RecordFile> journal);
    bool writeCounter(std::uint64_t next, std::string& error);
    bool journal(SerialEvent event, std::uint64_t number, const std::string& port, std::string& error);

    mutable std::mutex m_mutex;
    std::uint64_t m_next;  // never handed out yet: what the counter file holds
    std::uint64_t m_largest;
    std::set<std::uint64_t> m_returned;
    // Units that took a number and have not ended: each may still owe its
    // journal line.
    int m_open = 0;
    FileSystem* m_fileSystem = nullptr;
    std::filesystem::path m_file;
    std::optional<RecordFile> m_journal;
};
