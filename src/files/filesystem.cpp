#include "files/filesystem.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "files/platformsync.h"

// Pieces are gathered into one buffer and leave it in large writes, so a
// save of scattered records costs few system calls per megabyte.
std::int64_t File::copyFrom(File& source, std::span<const Piece> pieces) {
    constexpr std::size_t kChunk = 1 << 20;  // bytes
    std::vector<std::uint8_t> buffer(kChunk);
    std::size_t filled = 0;
    std::int64_t done = 0;
    const auto drain = [&] {
        const bool written = write(std::span(buffer).first(filled));
        done += static_cast<std::int64_t>(filled);
        filled = 0;
        return written;
    };
    for (const Piece& piece : pieces) {
        for (std::uint64_t at = 0; at < piece.size;) {
            if (filled == buffer.size() && !drain()) return -1;
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size() - filled, piece.size - at));
            const std::ptrdiff_t got = source.readAt(piece.offset + at, std::span(buffer).subspan(filled, want));
            if (got < 0) return -1;
            filled += static_cast<std::size_t>(got);
            at += static_cast<std::uint64_t>(got);
            if (static_cast<std::size_t>(got) < want) return drain() ? done : -1;  // the source ends here
        }
    }
    return drain() ? done : -1;
}

namespace {

// A file of the platform through a standard file stream. The path is kept
// for sync(), which reaches the disk through the platform call.
class StreamFile final : public File {
public:
    StreamFile(std::filesystem::path path, std::ios::openmode mode) : m_path(std::move(path)) {
        if (mode & std::ios::out) {
            // Small writes gather in a buffer of a few records; whole records
            // and large copies go to the system directly.
            m_buffer.resize(kWriteBuffer);
            m_stream.rdbuf()->pubsetbuf(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
        } else {
            // Reads are keys of 82 bytes at scattered places, whole records
            // and large pieces: a read buffer would only be refilled and
            // thrown away at every jump.
            m_stream.rdbuf()->pubsetbuf(nullptr, 0);
        }
        m_stream.open(m_path, mode | std::ios::binary);
    }
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;

    bool isOpen() const { return m_stream.is_open(); }

    std::ptrdiff_t read(std::span<std::uint8_t> into) override {
        if (!m_stream.is_open()) return -1;
        if (m_moved) {
            m_stream.seekg(m_position);
            if (m_stream.fail()) return -1;
            m_moved = false;
        }
        const std::ptrdiff_t got = readHere(into);
        if (got > 0) m_position += got;
        return got;
    }

    std::int64_t size() override {
        if (!m_stream.is_open()) return -1;
        std::error_code error;
        const auto bytes = std::filesystem::file_size(m_path, error);
        return error ? -1 : static_cast<std::int64_t>(bytes);
    }

    // read() goes on from its own position, restored only when it is next
    // called, so a scan of keys costs one seek per key.
    std::ptrdiff_t readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        if (!m_stream.is_open()) return -1;
        m_moved = true;
        m_stream.seekg(static_cast<std::streamoff>(offset));
        if (m_stream.fail()) {
            m_stream.clear();
            return -1;
        }
        return readHere(into);
    }

    bool write(std::span<const std::uint8_t> bytes) override {
        if (!m_stream.is_open()) return false;
        m_stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return m_stream.good();
    }

    bool flush() override {
        if (!m_stream.is_open()) return false;
        m_stream.flush();
        return m_stream.good();
    }

    bool sync() override { return flush() && platformsync::syncFile(m_path); }

    bool close() override {
        if (!m_stream.is_open()) return true;
        m_stream.close();
        return !m_stream.fail();
    }

private:
    static constexpr std::size_t kWriteBuffer = 64 << 10;  // bytes

    std::ptrdiff_t readHere(std::span<std::uint8_t> into) {
        m_stream.read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size()));
        const std::streamsize got = m_stream.gcount();
        const bool failed = m_stream.bad();
        // The end of the file is no failure; later reads simply find nothing.
        m_stream.clear();
        return failed ? -1 : static_cast<std::ptrdiff_t>(got);
    }

    std::filesystem::path m_path;
    std::vector<char> m_buffer;  // declared before the stream, which writes through it when destroyed
    std::fstream m_stream;
    std::streamoff m_position = 0;  // of read()
    bool m_moved = false;           // readAt() has moved the stream since
};

std::unique_ptr<File> openStream(const std::filesystem::path& path, std::ios::openmode mode) {
    auto file = std::make_unique<StreamFile>(path, mode);
    if (!file->isOpen()) return nullptr;
    return file;
}

class PlatformFileSystem final : public FileSystem {
public:
    std::unique_ptr<File> openRead(const std::filesystem::path& path) override {
        // A folder opens as a stream on some systems but cannot be read.
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) return nullptr;
        return openStream(path, std::ios::in);
    }

    std::unique_ptr<File> create(const std::filesystem::path& path) override {
        return openStream(path, std::ios::out | std::ios::trunc);
    }

    // A rename within one folder puts the new file in place in one step.
    // The folder is synced afterwards so that the new name survives a power
    // cut too; a failure there cannot undo the rename, which has already
    // taken effect, so it is not reported as a failed replace.
    bool replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
        std::error_code error;
        std::filesystem::rename(from, to, error);
        if (error) return false;
        platformsync::syncFolder(to.parent_path());
        return true;
    }

    bool remove(const std::filesystem::path& path) override {
        std::error_code error;
        return std::filesystem::remove(path, error) && !error;
    }
};

}  // namespace

FileSystem& platformFileSystem() {
    static PlatformFileSystem instance;
    return instance;
}
