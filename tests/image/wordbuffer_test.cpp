/*
 * Checks a growable buffer of 16-bit words: loading and saving files as words or single bytes,
 * access by index, growth and error reports. Word files hold the low byte first; byte files hold
 * one byte for each word. Most tests fill a buffer by reset and then append, or by a load, and
 * compare its contents through the words helper. Failures must set an error code and leave the
 * stored words alone, and a later success clears the code.
 */
#include "image/wordbuffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "scratchdir.h"
#include "text/cp1251.h"

namespace {
// Copies the used words, not the whole capacity. The braces pick the vector's iterator-range
// constructor, since pointers cannot become 16-bit elements.
std::vector<std::uint16_t> words(const WordBuffer& buffer) {
    return {buffer.data(), buffer.data() + buffer.count()};
}

struct LoadCase {
    const char* name;
    std::string fileBytes;
    bool asWords;
    // -1 sets no limit, while 0 is a real limit that loads nothing.
    std::int32_t maxWords;
    std::vector<std::uint16_t> expected;
    // Set when whole words are left unread. A single odd byte at the end of a word file does not
    // count.
    bool truncated;
};
}  // namespace

TEST(WordBuffer, LoadsBothFileForms) {
    // Bytes 01 02 load as 0201h in word form, while byte form turns 12 AB into 0012h and 00ABh.
    // Five words against a limit of 5 are complete; against 4 they are cut.
    const LoadCase cases[] = {
        {"odd last byte ignored", "\x01\x02\x03\x04\x05\x06\x07", true, -1, {0x0201, 0x0403, 0x0605}, false},
        {"max 4 of 5 words", std::string(10, '\x11'), true, 4, {0x1111, 0x1111, 0x1111, 0x1111}, true},
        {"max 5 of 5 words", std::string(10, '\x11'), true, 5, std::vector<std::uint16_t>(5, 0x1111), false},
        {"max 0", "\x01\x02", true, 0, {}, true},
        {"empty file", "", true, -1, {}, false},
        {"bytes", "\x12\xAB", false, -1, {0x0012, 0x00AB}, false},
        {"bytes truncated", "\x12\xAB\xCD", false, 2, {0x0012, 0x00AB}, true},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.file("in.bin");
        ScratchDir::write(path, c.fileBytes);
        WordBuffer buffer;
        const auto result = c.asWords ? buffer.loadWords(path, c.maxWords) : buffer.loadBytes(path, c.maxWords);
        // A cut load is still a success with error code 0, so callers must look at truncated as
        // well.
        EXPECT_TRUE(result.ok) << c.name;
        EXPECT_EQ(result.truncated, c.truncated) << c.name;
        EXPECT_EQ(words(buffer), c.expected) << c.name;
        EXPECT_EQ(buffer.errorCode(), 0) << c.name;
    }
}

TEST(WordBuffer, SavesBothFileForms) {
    ScratchDir dir;
    WordBuffer buffer;
    ASSERT_TRUE(buffer.reset(2));
    ASSERT_TRUE(buffer.append(0x1234));
    ASSERT_TRUE(buffer.append(0xABCD));
    // Only the low half of each word is written: 1234h leaves 34, and 12 is lost.
    ASSERT_TRUE(buffer.saveBytes(dir.file("b.bin")));
    EXPECT_EQ(ScratchDir::read(dir.file("b.bin")), "\x34\xCD");
    ASSERT_TRUE(buffer.saveWords(dir.file("w.bin")));
    EXPECT_EQ(ScratchDir::read(dir.file("w.bin")), "\x34\x12\xCD\xAB");

    // A buffer that was never reset can be saved, and the file must be created although it has no
    // contents.
    WordBuffer empty;
    ASSERT_TRUE(empty.saveWords(dir.file("e.bin")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("e.bin")));
    EXPECT_EQ(ScratchDir::read(dir.file("e.bin")), "");
}

TEST(WordBuffer, FileErrorsNameThePathAndKeepTheBuffer) {
    ScratchDir dir;
    WordBuffer buffer;
    ASSERT_TRUE(buffer.reset(1));
    ASSERT_TRUE(buffer.append(7));

    const std::string missing = dir.file("missing.bin");
    EXPECT_FALSE(buffer.loadWords(missing, -1).ok);
    EXPECT_EQ(buffer.errorCode(), WordBuffer::kFileMissing);
    EXPECT_EQ(buffer.errorText(), std::string("файл: "_w) + missing + std::string(" не существует"_w));
    // The failed load must not have cleared the word stored before it.
    EXPECT_EQ(words(buffer), std::vector<std::uint16_t>{7});

    const std::string noFolder = dir.file("no/such/folder.bin");
    EXPECT_FALSE(buffer.saveWords(noFolder));
    EXPECT_EQ(buffer.errorCode(), WordBuffer::kCreateFailed);
    EXPECT_EQ(buffer.errorText(), std::string("ошибка создания файла: "_w) + noFolder);

    // A folder is found by the lookup but cannot be read as a file.
    EXPECT_FALSE(buffer.loadWords(dir.file(""), -1).ok);
    // The exact code is left open here; only some error is required.
    EXPECT_NE(buffer.errorCode(), 0);
}

TEST(WordBuffer, FullDiskIsAWriteError) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    WordBuffer buffer;
    ASSERT_TRUE(buffer.reset(1));
    ASSERT_TRUE(buffer.append(7));
    // The error must be reported by the save itself, even for two bytes that would fit in a
    // stream's buffer.
    EXPECT_FALSE(buffer.saveWords("/dev/full"));
    EXPECT_EQ(buffer.errorCode(), WordBuffer::kWriteFailed);
}

TEST(WordBuffer, IndexOutsideTheWordsFails) {
    WordBuffer buffer;
    ASSERT_TRUE(buffer.reset(4));
    ASSERT_TRUE(buffer.append(1));
    ASSERT_TRUE(buffer.append(2));
    // Index 2 is inside the four reserved places but past the two appended words, so the check
    // must use the count, not the capacity.
    for (const std::int32_t index : {-1, 2, 1000}) {
        EXPECT_FALSE(buffer.wordAt(index).has_value()) << index;
        EXPECT_EQ(buffer.errorCode(), WordBuffer::kOutOfRange);
        EXPECT_EQ(buffer.errorText(), "Обращение за пределы области данных"_w);
        EXPECT_FALSE(buffer.setWord(index, 9)) << index;
    }
    ASSERT_TRUE(buffer.setWord(1, 0xBEEF));
    EXPECT_EQ(buffer.wordAt(1), 0xBEEF);
    // The successful calls have cleared the code and text left by the failures above.
    EXPECT_EQ(buffer.errorCode(), 0);
    EXPECT_EQ(buffer.errorText(), "");
}

TEST(WordBuffer, GrowsInStepsOf511UpToTheLimit) {
    WordBuffer buffer;
    ASSERT_TRUE(buffer.reset(1));
    ASSERT_TRUE(buffer.append(0));
    // The one reserved place is taken, so this append grows the buffer by 511 to 512. The loop
    // below fills it exactly, and the next append makes it 1023.
    ASSERT_TRUE(buffer.append(1));
    EXPECT_EQ(buffer.capacity(), 512);
    for (int i = 2; i < 512; ++i) ASSERT_TRUE(buffer.append(static_cast<std::uint16_t>(i)));
    EXPECT_EQ(buffer.capacity(), 512);
    ASSERT_TRUE(buffer.append(512));
    EXPECT_EQ(buffer.capacity(), 1023);
    // Words stored before the buffer grew must keep their places and values.
    EXPECT_EQ(buffer.wordAt(1), 1);
    EXPECT_EQ(buffer.wordAt(512), 512);

    // A request above the limit is lowered to it, not refused. The reset also drops the old words,
    // as the full number of appends then fits.
    ASSERT_TRUE(buffer.reset(WordBuffer::kMaxWords + 5));
    EXPECT_EQ(buffer.capacity(), WordBuffer::kMaxWords);
    for (std::int32_t i = 0; i < WordBuffer::kMaxWords; ++i) ASSERT_TRUE(buffer.append(1));
    EXPECT_FALSE(buffer.append(2));
    EXPECT_EQ(buffer.errorCode(), WordBuffer::kReserveFailed);
    EXPECT_EQ(buffer.count(), WordBuffer::kMaxWords);
}

TEST(WordBuffer, AFileBeyondTheLimitIsCutNotOverrun) {
    ScratchDir dir;
    const std::string path = dir.file("big.bin");
    // Two whole words more than the buffer may hold.
    ScratchDir::write(path, std::string(2 * static_cast<std::size_t>(WordBuffer::kMaxWords) + 4, '\x5A'));
    WordBuffer buffer;
    // The caller sets no limit, so the buffer's own one must cut the file and report it through
    // truncated.
    const auto result = buffer.loadWords(path, -1);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.truncated);
    EXPECT_EQ(buffer.count(), WordBuffer::kMaxWords);
    EXPECT_EQ(buffer.data()[WordBuffer::kMaxWords - 1], 0x5A5A);
}
