/*
 * Holds a counted run of 16-bit words in a heap block and moves it to and from raw files through a
 * temporary byte vector. Fallible steps share one pattern: the error that would apply is recorded
 * before the step runs, so a bare early return already carries the right code and text, and the
 * error is cleared once the work is done. Loading does its file work first and only then refills
 * the storage; saving packs its bytes before it opens the target.
 */
#include "image/wordbuffer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <vector>

#include "text/cp1251.h"

namespace {
// The path is worked into the text of the file errors only; memory and range errors ignore it, so
// callers may pass it regardless.
std::string errorTextFor(WordBuffer::ErrorCode code, std::string_view path) {
    std::string text;
    switch (code) {
        case WordBuffer::kNoError: break;
        case WordBuffer::kReserveFailed: text = "Ошибка при резервировании динамической памяти"_w; break;
        case WordBuffer::kReleaseFailed: text = "Ошибка при освобождении динамической памяти"_w; break;
        case WordBuffer::kOutOfRange: text = "Обращение за пределы области данных"_w; break;
        case WordBuffer::kFileMissing:
            text = "файл: "_w;
            text += path;
            text += " не существует"_w;
            break;
        case WordBuffer::kOpenFailed: text = "Невозможно открыть файл: "_w; text += path; break;
        case WordBuffer::kCreateFailed: text = "ошибка создания файла: "_w; text += path; break;
        case WordBuffer::kCloseFailed: text = "Ошибка закрытия файла: "_w; text += path; break;
        case WordBuffer::kReadFailed: text = "Ошибка считывания данных из файла: "_w; text += path; break;
        case WordBuffer::kWriteFailed: text = "Ошибка записи данных в файла: "_w; text += path; break;
        case WordBuffer::kUnexpected: text = "Непредвиденная ошибка"_w; break;
    }
    return text;
}

std::unique_ptr<std::uint16_t[]> reserveWords(std::int32_t n) {
    // A failed allocation gives null instead of throwing. The elements start uninitialised, so
    // nothing at or past m_count may be read.
    return std::unique_ptr<std::uint16_t[]>(new (std::nothrow) std::uint16_t[static_cast<std::size_t>(n)]);
}

struct FileCloser {
    // Runs on early returns, where the failing step has already recorded its error, so the close
    // result is dropped. unique_ptr skips it for a null handle, as after a failed fopen.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Closes the file, reporting whether the close itself succeeded.
bool closeFile(FileHandle& file) { return std::fclose(file.release()) == 0; }
}  // namespace

void WordBuffer::setStep(ErrorCode code, std::string_view path) {
    m_errorCode = code;
    m_errorText = errorTextFor(code, path);
}

void WordBuffer::clearError() { setStep(kNoError); }

bool WordBuffer::reset(std::int32_t n) {
    // The old block goes before the new one is requested, so a failed allocation leaves an empty
    // buffer. This also clears the error, hence the step is set after it.
    release();
    n = std::clamp(n, 0, kMaxWords);
    setStep(kReserveFailed);
    if (n > 0) {
        m_storage = reserveWords(n);
        if (!m_storage) return false;
    }
    m_capacity = n;
    m_count = 0;
    clearError();
    return true;
}

void WordBuffer::release() {
    m_storage.reset();
    m_capacity = 0;
    m_count = 0;
    clearError();
}

bool WordBuffer::grow(std::int32_t n) {
    setStep(kReserveFailed);
    if (m_capacity >= kMaxWords) return false;
    // The sum is taken in 64 bits because a large n would overflow 32. With 16,777,000 words held
    // as capacity and n = 511 the sum 16,777,511 is cut to 16,777,216.
    const auto wanted = static_cast<std::int64_t>(m_capacity) + std::max(n, 0);
    const auto newCapacity = static_cast<std::int32_t>(std::min<std::int64_t>(wanted, kMaxWords));
    auto storage = reserveWords(newCapacity);
    if (!storage) return false;
    setStep(kReleaseFailed);
    // The words are copied before the old block is replaced; only the m_count words in use have
    // defined values.
    std::copy_n(m_storage.get(), m_count, storage.get());
    m_storage = std::move(storage);
    m_capacity = newCapacity;
    clearError();
    return true;
}

bool WordBuffer::append(std::uint16_t word) {
    if (m_count >= m_capacity && !grow(511)) return false;
    m_storage[static_cast<std::size_t>(m_count++)] = word;
    return true;
}

// Indexed access sits in every paint and every load, so the error state is
// only touched when it changes.
std::optional<std::uint16_t> WordBuffer::wordAt(std::int32_t index) {
    // The bound is the count, not the capacity: reserved words that were never written are out of
    // range.
    if (index < 0 || index >= m_count) {
        setStep(kOutOfRange);
        return std::nullopt;
    }
    if (m_errorCode != kNoError) clearError();
    return m_storage[static_cast<std::size_t>(index)];
}

// Overwrites existing words only; it cannot extend the buffer, even where capacity is left.
bool WordBuffer::setWord(std::int32_t index, std::uint16_t word) {
    if (index < 0 || index >= m_count) {
        setStep(kOutOfRange);
        return false;
    }
    m_storage[static_cast<std::size_t>(index)] = word;
    if (m_errorCode != kNoError) clearError();
    return true;
}

WordBuffer::LoadResult WordBuffer::loadWords(std::string_view path, std::int32_t maxWords) {
    return load(path, maxWords, 2);
}

WordBuffer::LoadResult WordBuffer::loadBytes(std::string_view path, std::int32_t maxWords) {
    return load(path, maxWords, 1);
}

WordBuffer::LoadResult WordBuffer::load(std::string_view path, std::int32_t maxWords, int bytesPerWord) {
    const std::filesystem::path fsPath = cp1251::toFsPath(path);
    std::error_code ec;
    if (!std::filesystem::exists(fsPath, ec)) {
        setStep(kFileMissing, path);
        return {};
    }
    // A folder opens for reading here and reads as nothing; it must not load
    // as an empty image.
    if (std::filesystem::is_directory(fsPath, ec)) {
        setStep(kOpenFailed, path);
        return {};
    }
    // Anything but a regular file counts as 0 bytes and loads no words. A failed size query yields
    // the largest uintmax_t, which the minimum below brings down.
    const std::uintmax_t fileSize = std::filesystem::is_regular_file(fsPath, ec) ? std::filesystem::file_size(fsPath, ec) : 0;

    // Read no more than one word past the limit: that is enough to tell a
    // truncated file, and a huge file costs no more memory than a full area.
    const std::int32_t limit = maxWords >= 0 ? std::min(maxWords, kMaxWords) : kMaxWords;
    // With a limit of 4 and two bytes per word, at most (4 + 1) * 2 = 10 bytes are read; a fifth
    // word then proves that the file was longer.
    const auto wantedBytes = static_cast<std::size_t>(
        std::min<std::uintmax_t>(fileSize, (static_cast<std::uintmax_t>(limit) + 1) * static_cast<unsigned>(bytesPerWord)));

    setStep(kReserveFailed, path);
    std::vector<unsigned char> bytes;
    try {
        bytes.resize(wantedBytes);
    } catch (const std::bad_alloc&) {
        return {};
    }

    setStep(kOpenFailed, path);
    FileHandle file(std::fopen(fsPath.c_str(), "rb"));
    if (!file) return {};

    setStep(kReadFailed, path);
    const std::size_t bytesRead = std::fread(bytes.data(), 1, bytes.size(), file.get());
    // A short read at the end of the file is no error, so the stream's error flag decides and
    // bytesRead sets the word count.
    if (std::ferror(file.get())) return {};

    setStep(kCloseFailed, path);
    if (!closeFile(file)) return {};

    setStep(kUnexpected, path);
    LoadResult result{true, false};
    // The division drops an incomplete last word: 7 bytes at two per word make 3 words.
    auto n = static_cast<std::int32_t>(bytesRead / static_cast<unsigned>(bytesPerWord));
    if (n > limit) {
        result.truncated = true;
        n = limit;
    }
    // The first step that touches the held words. On failure it leaves its own reservation error
    // in place.
    if (!reset(n)) return {};
    std::uint16_t* out = m_storage.get();
    if (bytesPerWord == 2) {
        for (std::int32_t k = 0; k < n; ++k)
            out[k] = static_cast<std::uint16_t>(bytes[2 * static_cast<std::size_t>(k)] |
                                                (bytes[2 * static_cast<std::size_t>(k) + 1] << 8));
    } else {
        std::copy_n(bytes.data(), n, out);
    }
    // reset left the count at 0, so the words become readable only here, after they are filled in.
    m_count = n;
    clearError();
    return result;
}

bool WordBuffer::saveWords(std::string_view path) { return save(path, 2); }

bool WordBuffer::saveBytes(std::string_view path) { return save(path, 1); }

bool WordBuffer::save(std::string_view path, int bytesPerWord) {
    // The byte image is complete before the file is opened, because "wb" empties an existing file:
    // running out of memory here leaves that file untouched.
    setStep(kReserveFailed, path);
    std::vector<unsigned char> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(m_count) * static_cast<unsigned>(bytesPerWord));
    } catch (const std::bad_alloc&) {
        return false;
    }
    setStep(kUnexpected, path);
    for (std::int32_t k = 0; k < m_count; ++k) {
        const std::uint16_t w = m_storage[static_cast<std::size_t>(k)];
        if (bytesPerWord == 2) {
            // Low byte first, whatever the host's byte order: 0x1234 is stored as 34 12.
            bytes[2 * static_cast<std::size_t>(k)] = static_cast<unsigned char>(w & 0xFF);
            bytes[2 * static_cast<std::size_t>(k) + 1] = static_cast<unsigned char>(w >> 8);
        } else {
            bytes[static_cast<std::size_t>(k)] = static_cast<unsigned char>(w & 0xFF);
        }
    }

    setStep(kCreateFailed, path);
    FileHandle file(std::fopen(cp1251::toFsPath(path).c_str(), "wb"));
    if (!file) return false;

    setStep(kWriteFailed, path);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
    // The data may still sit in the stdio buffer: a full disk shows only here.
    if (std::fflush(file.get()) != 0) return false;

    setStep(kCloseFailed, path);
    // Closed explicitly rather than by the handle's destructor, so that a failing close is
    // reported.
    if (!closeFile(file)) return false;
    clearError();
    return true;
}
