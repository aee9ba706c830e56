#pragma once
// Growable array of 16-bit words: the storage behind every memory area, and
// the reader and writer of the two raw BIN forms (two bytes per word, low
// byte first; or one byte per word).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class WordBuffer {
public:
    // 16,777,216 words (32 MiB): the largest area a chip record can describe.
    static constexpr std::int32_t kMaxWords = 0x1000000;

    enum ErrorCode : std::uint8_t {
        kNoError = 0,
        kReserveFailed = 1,
        kReleaseFailed = 2,
        kOutOfRange = 3,
        kFileMissing = 4,
        kOpenFailed = 5,
        kCreateFailed = 6,
        kCloseFailed = 7,
        kReadFailed = 8,
        kWriteFailed = 9,
        kUnexpected = 255,
    };

    struct LoadResult {
        bool ok = false;
        bool truncated = false;  // the file held more words than allowed
    };

    WordBuffer() = default;
    WordBuffer(const WordBuffer&) = delete;
    WordBuffer& operator=(const WordBuffer&) = delete;

    // Every operation returns false on failure, leaving errorCode()/errorText()
    // set for the owner to pass on; success clears them.

    // Empties the buffer with room for n words (clamped to kMaxWords).
    bool reset(std::int32_t n);
    void release();
    // Enlarges the capacity by n words (clamped), keeping the words held.
    bool grow(std::int32_t n);
    // Appends a word, growing by 511 words when full; unchanged on failure.
    bool append(std::uint16_t word);
    std::optional<std::uint16_t> wordAt(std::int32_t index);
    bool setWord(std::int32_t index, std::uint16_t word);

    // Replace the content with the words of a file. maxWords < 0 means no
    // limit other than kMaxWords; more words than allowed are cut off and
    // reported as truncated. A failed load before the refill leaves the
    // buffer as it was; a failure after it leaves the buffer empty.
    LoadResult loadWords(std::string_view path, std::int32_t maxWords);
    LoadResult loadBytes(std::string_view path, std::int32_t maxWords);
    // Write all words; an existing file is overwritten, an empty buffer makes
    // an empty file. saveBytes keeps the low byte of each word.
    bool saveWords(std::string_view path);
    bool saveBytes(std::string_view path);

    std::int32_t count() const { return m_count; }
    std::int32_t capacity() const { return m_capacity; }
    // Direct read access for views that draw many words at once.
    const std::uint16_t* data() const { return m_storage.get(); }

    std::uint8_t errorCode() const { return m_errorCode; }
    const std::string& errorText() const { return m_errorText; }

private:
    void setStep(ErrorCode code, std::string_view path = {});
    void clearError();
    LoadResult load(std::string_view path, std::int32_t maxWords, int bytesPerWord);
    bool save(std::string_view path, int bytesPerWord);

    std::int32_t m_capacity = 0;
    std::int32_t m_count = 0;
    std::unique_ptr<std::uint16_t[]> m_storage;
    std::uint8_t m_errorCode = kNoError;
    std::string m_errorText;
};
