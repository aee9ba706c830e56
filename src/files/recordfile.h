#pragma once
// A file of records that must survive, one line each, only ever appended
// to: a production log, the journal of serial numbers. Its promises:
// - one owner: the file is locked (recordlock.h) from open until the
//   object goes, so a second process, or a second opener in this one, is
//   refused with the owner named rather than writing lines in between;
// - symbolic links are followed: the file written is the one a link names;
// - a record is on the disk when append() returns, and a record that
//   could not be written whole is cut off again, never left half;
// - a last line without its line end (a write torn by a crash or a full
//   disk) is mended when the file is opened: the fragment goes to a side
//   file, NAME.torn, and the file ends at its last whole line, so the next
//   record is never glued to a fragment;
// - room for the records to come can be set aside on the disk first
//   (reserve), so that a disk that fills up stops the work before an act
//   whose record could not be written, not after.
// Not thread-safe: its user serialises the calls.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class RecordFile {
public:
    RecordFile(RecordFile&& other) noexcept;
    RecordFile& operator=(RecordFile&& other) noexcept;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    // Closes the file, which lets its lock go.
    ~RecordFile();

    // Opens the file path names (made when missing, its folder entry
    // synced), takes its lock and mends a torn last line; a file then empty
    // begins with header, a line of its own (none when header is empty).
    // nullopt with error (UTF-8, without the path) when the file cannot be
    // opened, made or written, another owner holds it ("in use by process
    // 4711 (brisel18-cli)"), or a torn line cannot be set aside.
    static std::optional<RecordFile> open(const std::filesystem::path& path, std::string& error,
                                          std::string_view header = {});

    // The file written: path with its links followed.
    const std::filesystem::path& path() const { return m_path; }
    // Bytes in the file; -1 when the system cannot tell.
    std::int64_t size() const;
    // The bytes a torn last line left, moved to the side file by open();
    // empty when the file ended whole.
    const std::string& mendedFragment() const { return m_fragment; }
    // The whole file, for a reader of its history, or its first bytes (all
    // of it when shorter); nullopt when unreadable. Through the file's own
    // descriptor: closing another one of this file would let its lock go.
    std::optional<std::string> readAll() const;
    std::optional<std::string> readStart(std::uint64_t bytes) const;

    // Sets aside room on the disk for bytes more beyond the end, so that
    // appends of that much cannot fail for want of space. False with error
    // when the disk has no such room. Where the file system cannot set room
    // aside, that much is written and taken back, which at least proves the
    // room was there.
    bool reserve(std::uint64_t bytes, std::string& error);
    // Appends text (whole lines with their ends) and syncs it to the disk.
    // False with error when that failed; the file then ends where it ended
    // before.
    bool append(std::string_view text, std::string& error);

private:
    RecordFile(int fd, std::filesystem::path path, std::pair<dev_t, ino_t> key);
    // Opens and locks target, under the table of this process's files.
    static std::optional<RecordFile> openLocked(const std::filesystem::path& target, std::string& error);
    bool mendTornLine(std::string& error);
    void close();

    int m_fd = -1;
    std::filesystem::path m_path;
    std::pair<dev_t, ino_t> m_key{};
    std::string m_fragment;
};

// The side file a torn line of path goes to: "units.csv.torn".
std::filesystem::path tornLinesPath(const std::filesystem::path& path);
