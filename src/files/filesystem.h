#pragma once
// The few file operations the program's durable files need (the chip
// database, the state file, saved images), behind an interface so that a
// test can make any single step fail (a write, the flush, the sync to disk,
// the rename) and check that the file survives whole.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

class File {
public:
    virtual ~File() = default;

    // Reads until `into` is full or the file ends; returns the byte count, or
    // -1 on a failure.
    virtual std::ptrdiff_t read(std::span<std::uint8_t> into) = 0;
    // Size of the file in bytes, or -1 on a failure.
    virtual std::int64_t size() = 0;
    // As read(), from `offset` bytes after the start, without moving the
    // position read() goes on from.
    virtual std::ptrdiff_t readAt(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
    // Writes may be buffered until flush().
    virtual bool write(std::span<const std::uint8_t> bytes) = 0;
    struct Piece {
        std::uint64_t offset = 0;  // bytes from the start of the source
        std::uint64_t size = 0;    // bytes
    };
    // Appends the pieces of `source` in order, as readAt() and write() would;
    // returns the bytes appended (fewer when the source ends early) or -1.
    virtual std::int64_t copyFrom(File& source, std::span<const Piece> pieces);
    // Hands buffered bytes to the operating system.
    virtual bool flush() = 0;
    // Hands buffered bytes to the operating system and waits until the
    // file's content is on the disk.
    virtual bool sync() = 0;
    // Closing twice is harmless. Bytes still buffered may or may not reach
    // the file; a writer that cares calls flush() and sync() first.
    virtual bool close() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual std::unique_ptr<File> openRead(const std::filesystem::path& path) = 0;
    // Creates or truncates a file for writing.
    virtual std::unique_ptr<File> create(const std::filesystem::path& path) = 0;
    // Puts `from` in the place of `to` in one step: at every instant `to` is
    // either the old file or the new one.
    virtual bool replace(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual bool remove(const std::filesystem::path& path) = 0;
};

// The real file system of the platform; one shared instance without state.
FileSystem& platformFileSystem();
