/*
 * Checks the Intel HEX codec by feeding it small files and comparing the blocks, file bytes and
 * error codes that come out. A block is text: six hex digits of address, then four digits a word.
 * In word format the address counts byte pairs; in byte format each file byte becomes a word of
 * its own. Table cases go through readAll and writeAll, which run one codec from open to close.
 * The later read tests build files with record and upper and lay the blocks into a map through
 * loadedWords, so they compare memory contents, not how words were grouped.
 */
#include "image/intelhexfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "scratchdir.h"
#include "text/cp1251.h"

namespace {
// The blocks delivered before a failure are kept beside its code, so a case can demand both: good
// lines first, then error 7.
struct ReadOutcome {
    std::vector<std::string> blocks;
    std::uint8_t error = 0;
};

// Reads a whole file, stopping at the first failure.
ReadOutcome readAll(const std::string& path, HexWordFormat format) {
    IntelHexFile hex;
    hex.wordFormat = format;
    ReadOutcome outcome;
    if (!hex.openRead(path)) return {{}, hex.errorCode()};
    DataText block;
    for (;;) {
        // False means a failure, while the end of the data is a success with an empty block. The
        // two exits must stay apart, or a damaged file would pass for a short one.
        if (!hex.readBlock(block)) {
            outcome.error = hex.errorCode();
            break;
        }
        if (block.empty()) {
            EXPECT_TRUE(hex.atEnd());
            break;
        }
        outcome.blocks.push_back(block);
    }
    // Closing must succeed even after a failed read.
    EXPECT_TRUE(hex.close());
    return outcome;
}

// One input file with the blocks expected before the end or the first error. An error of 0 means
// the file was read to its end.
struct ReadCase {
    const char* name;
    std::string file;
    HexWordFormat format;
    std::vector<std::string> blocks;
    std::uint8_t error;
};

// The end record: no data, address 0, type 01, and checksum FF because 01 + FF = 100h. It must
// stay defined above kReadCases, which copies it during run-time initialization in order of
// definition.
const std::string kEof = ":00000001FF\r\n";

// In word format the byte address is halved and the low byte comes first: 400Eh with bytes FF 3F
// gives word 2007h = 3FFFh. The upper limit is six address digits: byte 1FFFFFFh is still word
// FFFFFFh, but byte 2000000h would be word 1000000h and is refused. In byte format the address is
// not halved, so 1000000h is already too far.
const ReadCase kReadCases[] = {
    {"words", ":0400000001A002B0A9\r\n" + kEof, HexWordFormat::kWord, {"000000A001B002"}, 0},
    {"bytes", ":0400000001A002B0A9\r\n" + kEof, HexWordFormat::kByte, {"000000000100A0000200B0"}, 0},
    {"config word", ":02400E00FF3F72\r\n" + kEof, HexWordFormat::kWord, {"0020073FFF"}, 0},
    {"lower case kept", ":02400e00ff3f72\n", HexWordFormat::kWord, {"0020073fff"}, 0},
    {"spaces ignored", ": 02 400E 00 FF3F 72\r\n", HexWordFormat::kWord, {"0020073FFF"}, 0},
    {"count disagrees", ":05400E00FF3F72\r\n", HexWordFormat::kWord, {}, 7},  // checksum counts the count byte
    {"count disagrees, sum right", ":05400E00FF3F6F\r\n", HexWordFormat::kWord, {"0020073FFF"}, 0},
    {"extended address", ":020000040030CA\r\n:02000000FF3FC0\r\n" + kEof, HexWordFormat::kWord, {"1800003FFF"}, 0},
    {"no end record", ":02400E00FF3F72\r\n:02400E00FF3F72", HexWordFormat::kWord, {"0020073FFF", "0020073FFF"}, 0},
    {"lines after end unread", kEof + "garbage\r\n", HexWordFormat::kWord, {}, 0},
    {"empty file", "", HexWordFormat::kWord, {}, 0},
    {"empty data record", ":00000000" "00\r\n", HexWordFormat::kWord, {}, 0},
    {"empty data record, bytes", ":00000000" "00\r\n", HexWordFormat::kByte, {}, 0},
    {"bad checksum", ":02400E00FF3F73\r\n", HexWordFormat::kWord, {}, 7},
    {"odd length", ":02400E00FF3F7\r\n", HexWordFormat::kWord, {}, 7},
    {"too short", ":00000001F\r\n", HexWordFormat::kWord, {}, 7},
    {"no colon", "02400E00FF3F72\r\n", HexWordFormat::kWord, {}, 7},
    {"type 02", ":020000021000EC\r\n", HexWordFormat::kWord, {}, 7},
    {"tab not removed", ":02400E00FF3F72\t\r\n", HexWordFormat::kWord, {}, 7},
    {"lone low byte, erased high byte", ":01400E003F72\r\n", HexWordFormat::kWord, {"002007FF3F"}, 0},
    // The whole word comes at once; the lone high byte waits for a partner
    // to the end of the file.
    {"odd address", ":03000100220C0EC0\r\n", HexWordFormat::kWord, {"0000010E0C", "00000022FF"}, 0},
    {"ends after address record", ":020000040030CA\r\n", HexWordFormat::kWord, {}, 7},
    {"blank line", ":02400E00FF3F72\r\n\r\n" + kEof, HexWordFormat::kWord, {"0020073FFF"}, 7},
    {"file cut inside a line", ":02400E00FF3F72\r\n:02400E00FF", HexWordFormat::kWord, {"0020073FFF"}, 7},
    {"binary garbage", std::string("\x00\xFF\x3A\x01\n\x1A", 6), HexWordFormat::kWord, {}, 7},
    {"address beyond six digits", ":020000040100F9\r\n:0100000000FF\r\n", HexWordFormat::kByte, {}, 7},
    {"last word past six digits", ":0200000400FFFB\r\n:04FFFE0001020304F7\r\n", HexWordFormat::kByte, {}, 7},
    {"word past six digits", ":02000004020" "0F8\r\n:0100000000FF\r\n", HexWordFormat::kWord, {}, 7},
    {"half word past six digits", ":0200000401FFFA\r\n:02FFFF001234BA\r\n", HexWordFormat::kWord, {}, 7},
    {"last word at six digits", ":0200000401FFFA\r\n:01FFFF0012EF\r\n", HexWordFormat::kWord, {"FFFFFF12FF"}, 0},
    {"overlong record", ":FF000000" + std::string(2 * 256, '0') + "01\r\n", HexWordFormat::kByte, {}, 7},
    {"line of 100000 characters", ":" + std::string(99999, '0') + "\r\n", HexWordFormat::kByte, {}, 7},
    {"no line ends at all", std::string(3 << 20, ' '), HexWordFormat::kByte, {}, 7},
};

class HexRead : public testing::TestWithParam<ReadCase> {};

// Blocks and error are compared separately, so a mismatch in one does not hide the other.
TEST_P(HexRead, Lines) {
    const ReadCase& c = GetParam();
    ScratchDir dir;
    const std::string path = dir.file("in.hex");
    ScratchDir::write(path, c.file);
    const ReadOutcome outcome = readAll(path, c.format);
    EXPECT_EQ(outcome.blocks, c.blocks);
    EXPECT_EQ(outcome.error, c.error);
}

// Test names may hold only letters, digits and underscores, and must be unique. Two case names
// that differ only in punctuation would therefore clash.
INSTANTIATE_TEST_SUITE_P(All, HexRead, testing::ValuesIn(kReadCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// Returns the file's full contents after close. A refused block does not stop the loop, and error
// receives the code of the last refusal; it is left untouched when all blocks are accepted, so the
// caller must set it beforehand.
std::string writeAll(const std::vector<std::string>& blocks, HexWordFormat format, std::uint8_t* error = nullptr) {
    ScratchDir dir;
    const std::string path = dir.file("out.hex");
    IntelHexFile hex;
    hex.wordFormat = format;
    EXPECT_TRUE(hex.openWrite(path));
    for (const auto& block : blocks) {
        if (!hex.writeBlock(block)) {
            if (error) *error = hex.errorCode();
        }
    }
    // Close has to succeed after refused blocks too, and it adds the end record: a run with
    // nothing but refused blocks leaves exactly kEof.
    EXPECT_TRUE(hex.close());
    return ScratchDir::read(path);
}
}  // namespace

// An address record appears only when the upper 16 bits of the byte address change, starting from
// 0. Word 008000h is byte 10000h and needs upper 0001; going back to word 0 then needs a record
// for upper 0000. A record's count is one byte, so 128 words, 256 bytes, are refused.
TEST(HexWrite, RecordsAndAddressRecords) {
    struct Case {
        const char* name;
        std::vector<std::string> blocks;
        HexWordFormat format;
        std::string file;
        std::uint8_t error;
    };
    const Case cases[] = {
        {"high address", {"1800003FFF"}, HexWordFormat::kWord, ":020000040030CA\r\n:02000000FF3FC0\r\n" + kEof, 0},
        {"byte drops high half", {"00210012AB"}, HexWordFormat::kByte, ":01210000AB33\r\n" + kEof, 0},
        {"same upper once", {"1800003FFF", "1800013FFF"}, HexWordFormat::kWord,
         ":020000040030CA\r\n:02000000FF3FC0\r\n:02000200FF3FBE\r\n" + kEof, 0},
        {"back to low addresses", {"0080003FFF", "0000003FFF"}, HexWordFormat::kWord,
         ":020000040001F9\r\n:02000000FF3FC0\r\n:020000040000FA\r\n:02000000FF3FC0\r\n" + kEof, 0},
        {"too short", {"000000"}, HexWordFormat::kWord, kEof, 6},
        {"partial word", {"00000012345"}, HexWordFormat::kWord, kEof, 6},
        {"bad address", {"00G0001234"}, HexWordFormat::kWord, kEof, 6},
        {"bad word", {"000000123Z"}, HexWordFormat::kWord, kEof, 6},
        {"record over 255 bytes", {"000000" + std::string(4 * 128, 'A')}, HexWordFormat::kWord, kEof, 6},
    };
    for (const auto& c : cases) {
        // Reset for each case, because writeAll leaves it alone on success.
        std::uint8_t error = 0;
        EXPECT_EQ(writeAll(c.blocks, c.format, &error), c.file) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(HexWrite, FailedWriteKeepsTheUpperAddressForARetry) {
    ScratchDir dir;
    IntelHexFile hex;
    hex.wordFormat = HexWordFormat::kWord;
    ASSERT_TRUE(hex.openWrite(dir.file("out.hex")));
    ASSERT_TRUE(hex.writeBlock("1800003FFF"));
    // The X spoils the address, so the block is refused and must leave neither a record nor a
    // changed upper address. The next block then follows with offset 0002 and no second address
    // record.
    EXPECT_FALSE(hex.writeBlock("18000X3FFF"));
    ASSERT_TRUE(hex.writeBlock("1800013FFF"));
    ASSERT_TRUE(hex.close());
    EXPECT_EQ(ScratchDir::read(dir.file("out.hex")),
              ":020000040030CA\r\n:02000000FF3FC0\r\n:02000200FF3FBE\r\n" + kEof);
}

TEST(HexCodec, ClosedCodecRefusesAndNamesTheFile) {
    IntelHexFile hex;
    DataText block;
    EXPECT_FALSE(hex.writeBlock("0000001234"));
    EXPECT_EQ(hex.errorCode(), IntelHexFile::kNotOpenForWriting);
    EXPECT_EQ(hex.errorText(), "TWorkHexFile. Сохранение данных невозможно (не открыт файл)."_w);
    EXPECT_FALSE(hex.readBlock(block));
    EXPECT_EQ(hex.errorCode(), IntelHexFile::kNotOpenForReading);
    // Closing a codec that was never opened counts as success, even after the refused calls above.
    EXPECT_TRUE(hex.close());

    ScratchDir dir;
    const std::string missing = dir.file("missing.hex");
    EXPECT_FALSE(hex.openRead(missing));
    EXPECT_EQ(hex.errorText(), std::string("TWorkHexFile. Невозможно открыть файл: "_w) + missing + ".");
    // The parent folder does not exist, and opening for writing does not create it.
    const std::string noFolder = dir.file("no/such.hex");
    EXPECT_FALSE(hex.openWrite(noFolder));
    EXPECT_EQ(hex.errorText(), std::string("TWorkHexFile. Невозможно создать файл: "_w) + noFolder + ".");
}

TEST(HexCodec, OpeningAgainClosesTheFileBeingWritten) {
    ScratchDir dir;
    IntelHexFile hex;
    hex.wordFormat = HexWordFormat::kByte;
    ASSERT_TRUE(hex.openWrite(dir.file("a.hex")));
    ASSERT_TRUE(hex.writeBlock("0000000012"));
    // No close comes first: opening for reading must itself finish the file being written, or the
    // record just written could still be missing from the disk.
    ASSERT_TRUE(hex.openRead(dir.file("a.hex")));
    DataText block;
    ASSERT_TRUE(hex.readBlock(block));
    EXPECT_EQ(block, "0000000012");
    // The end is reported as success with the block emptied, so the old text in it must not
    // survive.
    ASSERT_TRUE(hex.readBlock(block));
    EXPECT_EQ(block, "");
    EXPECT_TRUE(hex.atEnd());
}

TEST(HexCodec, FullDiskIsAWriteErrorWhereverItIsMet) {
    // On Linux this device opens normally and fails each write with "no space left", which stands
    // in for a full disk.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const std::string writeError = std::string("TWorkHexFile. Ошибка записи в файл: "_w) + "/dev/full.";
    // A small file reaches the disk only when it is closed.
    {
        IntelHexFile hex;
        ASSERT_TRUE(hex.openWrite("/dev/full"));
        // Succeeds because the short line is still buffered, so the caller learns of the loss only
        // from close and must check its result.
        ASSERT_TRUE(hex.writeBlock("0000001234"));
        EXPECT_FALSE(hex.close());
        EXPECT_EQ(hex.errorCode(), IntelHexFile::kWriteError);
        EXPECT_EQ(hex.errorText(), writeError);
    }
    // A large one meets the full disk while it is written; the lines lost
    // then cannot be made good, so later writes and the close fail too.
    {
        IntelHexFile hex;
        hex.wordFormat = HexWordFormat::kWord;
        ASSERT_TRUE(hex.openWrite("/dev/full"));
        const std::string words(8 * 4, 'A');
        // The address limit ends the loop even if no write ever reports the error; the check after
        // it then fails.
        std::uint32_t address = 0;
        while (address < 0x100000 && hex.writeBlock(ValueToHex(address, 6) + words)) address += 8;
        EXPECT_LT(address, 0x100000u) << "a megabyte went to /dev/full unnoticed";
        EXPECT_EQ(hex.errorCode(), IntelHexFile::kWriteError);
        // The same block is tried again to show that the error sticks and a retry cannot clear it.
        EXPECT_FALSE(hex.writeBlock(ValueToHex(address, 6) + words));
        EXPECT_EQ(hex.errorCode(), IntelHexFile::kWriteError);
        EXPECT_FALSE(hex.close());
        EXPECT_EQ(hex.errorCode(), IntelHexFile::kWriteError);
        EXPECT_TRUE(hex.atEnd());  // closed all the same
    }
}

namespace {
// One record as a HEX line, with its checksum.
std::string record(std::uint32_t address, const std::vector<std::uint8_t>& bytes,
                   std::uint8_t type = IntelHexFile::kRecordData) {
    IntelHexFile::HexRecord r;
    // Only the low 16 bits fit in a record. For an address such as 600010h the caller must put
    // upper(0x60) in front, and the record itself carries 0010h.
    r.address = static_cast<std::uint16_t>(address);
    r.type = type;
    for (const std::uint8_t b : bytes) r.data += ValueToHex(b, 2);
    std::string line;
    EXPECT_TRUE(IntelHexFile::formatLine(r, line));
    return line + "\r\n";
}

// The value goes in high byte first, unlike data words: upper(0x30) holds bytes 00 30 and places
// the following records at byte 300000h.
std::string upper(std::uint16_t value) {
    return record(0, {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)},
                  IntelHexFile::kRecordExtendedLinearAddress);
}

using WordImage = std::map<std::uint32_t, std::uint16_t>;

// The words a whole file leaves in memory when every run is stored in turn,
// later runs over earlier ones, as the areas store them.
WordImage loadedWords(const std::string& file, HexWordFormat format, std::uint8_t* error = nullptr) {
    // Each block is unpacked from its start address upwards: "0000010E0C" stores 0E0Ch at word 1.
    // Grouping is lost here, but the order of blocks still matters, since a later one overwrites.
    ScratchDir dir;
    const std::string path = dir.file("in.hex");
    ScratchDir::write(path, file);
    WordImage image;
    const ReadOutcome outcome = readAll(path, format);
    for (const std::string& block : outcome.blocks) {
        EXPECT_TRUE(isDataTextShape(block)) << block;
        std::uint32_t address = HexToValue(block.substr(0, 6)).value;
        for (std::size_t pos = 6; pos < block.size(); pos += 4)
            image[address++] = static_cast<std::uint16_t>(HexToValue(block.substr(pos, 4)).value);
    }
    // Without an error pointer the file must read cleanly to its end, so a caller expecting a
    // failure has to pass one.
    if (error != nullptr) *error = outcome.error;
    else EXPECT_EQ(outcome.error, 0);
    return image;
}
}  // namespace

TEST(HexRead, AWordsBytesMayComeFromAnyRecordsInAnyOrder) {
    // A half word must wait for its partner across other records and address changes. With 16 at
    // byte 1, 0F at byte 300000h and 83 at byte 0, word 0 is 1683h and word 180000h is FF0Fh. A
    // byte repeated after its whole word must not come out as a lone half, since 16FFh would then
    // overwrite 1683h.
    const struct {
        const char* name;
        std::string file;
        WordImage words;
    } cases[] = {
        {"halves in order", record(0, {0x83}) + record(1, {0x16}), {{0, 0x1683}}},
        {"halves reversed", record(1, {0x16}) + record(0, {0x83}), {{0, 0x1683}}},
        {"blocks of three bytes", record(0, {0x00, 0x28, 0x83}) + record(3, {0x16, 0x07, 0x30}) + kEof,
         {{0, 0x2800}, {1, 0x1683}, {2, 0x3007}}},
        {"blocks of three bytes backwards", record(3, {0x16, 0x07, 0x30}) + record(0, {0x00, 0x28, 0x83}) + kEof,
         {{0, 0x2800}, {1, 0x1683}, {2, 0x3007}}},
        {"lone high byte", record(1, {0x12}), {{0, 0x12FF}}},
        {"lone low byte", record(4, {0x34}) + kEof, {{2, 0xFF34}}},
        {"empty record at an odd address", record(0, {0x83, 0x16}) + record(1, {}), {{0, 0x1683}}},
        {"empty record before any data", record(1, {}) + record(0, {0x83, 0x16}), {{0, 0x1683}}},
        {"byte given again for a whole word", record(0, {0x83, 0x16}) + record(1, {0x16}), {{0, 0x1683}}},
        {"whole word after a half", record(1, {0x16}) + record(0, {0x83, 0x16}), {{0, 0x1683}}},
        {"half given again before its partner", record(1, {0x55}) + record(1, {0x16}) + record(0, {0x83}),
         {{0, 0x1683}}},
        {"halves far apart", record(0x0001, {0x16}) + upper(0x30) + record(0x0000, {0x0F}) + upper(0) +
                                 record(0x0000, {0x83}),
         {{0, 0x1683}, {0x180000, 0xFF0F}}},
        {"lone halves either side of a page edge", upper(1) + record(0xFFFF, {0x11}) + upper(2) + record(0, {0x22}),
         {{0xFFFF, 0x11FF}, {0x10000, 0xFF22}}},
        {"lone halves in a row come as one run", record(1, {0x01}) + record(3, {0x02}) + record(5, {0x03}),
         {{0, 0x01FF}, {1, 0x02FF}, {2, 0x03FF}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadedWords(c.file, HexWordFormat::kWord), c.words);
    }
}

// Seeded random images cut into records of random lengths, shuffled, some
// given twice and with empty records among them: every word must be what the
// bytes say, FFh only where no record gives a byte.
TEST(HexRead, RandomlyCutAndShuffledRecordsGiveTheImageBack) {
    // The fixed seed makes a failing round repeatable with the same standard library; std::shuffle
    // may use the numbers differently in another one.
    std::mt19937 random(20240518);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // Keyed by byte address, so overlapping ranges settle on one value for each byte before
        // cutting. Otherwise the result would depend on the shuffled order.
        std::map<std::uint32_t, std::uint8_t> bytes;
        // The third base lies 16 bytes below 20000h, so ranges from it can cross a 64 KB boundary.
        // The last one needs a nonzero upper address throughout.
        const std::uint32_t bases[] = {0, 0x400E, 0x1FFF0, 0x600000};
        for (int range = 0; range < 3; ++range) {
            const std::uint32_t first = bases[random() % 4] + random() % 64;
            const std::uint32_t length = 1 + random() % 80;
            for (std::uint32_t b = first; b < first + length; ++b) bytes[b] = static_cast<std::uint8_t>(random());
        }
        struct Piece {
            std::uint32_t address;
            std::vector<std::uint8_t> data;
        };
        std::vector<Piece> pieces;
        for (auto it = bytes.begin(); it != bytes.end();) {
            Piece piece{it->first, {}};
            // One piece in four may be up to 40 bytes long, the others up to 5, which gives many
            // odd cuts through words. The length is at least 1, so the outer loop, which has no
            // step of its own, moves on.
            const std::size_t length = 1 + random() % (random() % 4 == 0 ? 40 : 5);
            // Ends the piece at a gap in the addresses, as a record can hold only consecutive
            // bytes. It does not stop at a 64 KB boundary: five bytes from 1FFFEh are expected to
            // run on into 20000h.
            for (std::uint32_t next = it->first; it != bytes.end() && it->first == next && piece.data.size() < length;
                 ++it, ++next)
                piece.data.push_back(it->second);
            pieces.push_back(piece);
            if (random() % 8 == 0) pieces.push_back(piece);  // the same bytes twice
            // An empty record one to three bytes past the start gives no byte and must change
            // nothing.
            if (random() % 8 == 0) pieces.push_back({piece.address + 1 + static_cast<std::uint32_t>(random() % 3), {}});
        }
        std::shuffle(pieces.begin(), pieces.end(), random);
        std::string file;
        // Each piece brings its own address record, which is what allows them to be shuffled
        // freely.
        for (const Piece& p : pieces) file += upper(static_cast<std::uint16_t>(p.address >> 16)) + record(p.address, p.data);
        if (random() % 2 == 0) file += kEof;

        WordImage words;
        for (const auto& [address, value] : bytes) {
            const std::uint32_t word = address / 2;
            // Starts erased, so a half that no record supplies stays FFh. Bytes 83 at 0 and 16 at
            // 1 take word 0 from FFFFh through FF83h to 1683h.
            if (words.count(word) == 0) words[word] = 0xFFFF;
            words[word] = static_cast<std::uint16_t>(address % 2 == 0 ? (words[word] & 0xFF00) | value
                                                                      : (words[word] & 0x00FF) | (value << 8));
        }
        EXPECT_EQ(loadedWords(file, HexWordFormat::kWord), words);

        // In byte format nothing is paired or filled: the high half of each word is zero.
        WordImage byteWords;
        for (const auto& [address, value] : bytes) byteWords[address] = value;
        EXPECT_EQ(loadedWords(file, HexWordFormat::kByte), byteWords);
    }
}

TEST(HexCodec, LongRecordReadAsBytes) {
    ScratchDir dir;
    const std::string path = dir.file("long.hex");
    std::string data;
    // Starts at 200 because the checksum covers the count byte C8; address and type add nothing.
    unsigned sum = 200;
    for (int i = 0; i < 200; ++i) {
        data += ValueToHex(static_cast<std::uint32_t>(i), 2);
        sum += static_cast<unsigned>(i);
    }
    // The bytes sum to 20100, which leaves 132 modulo 256, so the checksum is 124, 7Ch. The outer
    // modulo turns 256 into 0 when the sum is an exact multiple.
    ScratchDir::write(path, ":C8000000" + data + ValueToHex((256 - sum % 256) % 256, 2) + "\r\n");
    const ReadOutcome outcome = readAll(path, HexWordFormat::kByte);
    ASSERT_EQ(outcome.error, 0);
    // All 200 bytes must arrive in a single block of 6 + 800 characters.
    ASSERT_EQ(outcome.blocks.size(), 1u);
    EXPECT_EQ(outcome.blocks[0].size(), 6u + 200 * 4);
    EXPECT_EQ(outcome.blocks[0].substr(6, 8), "00000001");
}
