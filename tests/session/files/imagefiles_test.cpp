// The image load and save flows on the cases that decide where words land
// and what the operator is told, and saves that must never cost the
// operator the file they save over.

#include "session/imagefiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "chipdb/chipdbconvert.h"
#include "image/intelhexfile.h"
#include "scratchdir.h"
#include "session/chipsession.h"
#include "text/cp1251.h"
#include "text/operatormessages.h"

namespace {

// Goes up three folders from the test data directory. The starter database and the gpasm HEX file
// are both found through this path, so moving the data directory to another depth breaks the tests
// that read them.
const std::string kRepo = std::string(BRISEL_TEST_DATA_DIR) + "/../../..";

using Title = OperatorMessages::Title;

// Stands in for the operator's dialogs and keeps each box in the order shown. A question is
// answered yes at once, so no flow waits for input, and it is stored like a notice, so it also
// counts in the tests that check how many boxes came up.
class RecordingMessages final : public OperatorMessages {
public:
    struct Box {
        Title title;
        std::string text;
    };
    std::vector<Box> boxes;
    void inform(Title title, std::string_view text) override { boxes.push_back({title, std::string(text)}); }
    bool confirm(Title title, std::string_view text) override {
        boxes.push_back({title, std::string(text)});
        return true;
    }
};

const std::vector<ChipRecord>& starterChips() {
    // The static local makes the lambda run once, on the first call, so the database is read a
    // single time however many tests ask for chips. A read error is charged to the test that
    // happened to come first.
    static const std::vector<ChipRecord> records = [] {
        std::vector<ChipRecord> r;
        const ChipDbError error = readChipRecords(platformFileSystem(), kRepo + "/data/DataChip.cfg", r);
        EXPECT_TRUE(error.ok()) << error.message;
        return r;
    }();
    return records;
}

// Returns a copy, so a test may change masks and sizes without spoiling the shared list for the
// next one. An unknown name fails the test but does not stop it: the caller goes on with a blank
// record.
ChipRecord starterChip(const std::string& name) {
    for (const ChipRecord& r : starterChips())
        if (r.ChipName == name) return r;
    ADD_FAILURE() << name << " is not in the starter database";
    return {};
}

// One Intel HEX line with its checksum.
std::string hexLine(std::uint16_t address, std::uint8_t type, const std::vector<std::uint8_t>& bytes) {
    // Record head in file order: byte count, address high byte, address low byte, type. The count
    // is a single byte, so one call can carry at most 255 data bytes.
    std::vector<std::uint8_t> all = {static_cast<std::uint8_t>(bytes.size()), static_cast<std::uint8_t>(address >> 8),
                                     static_cast<std::uint8_t>(address), type};
    all.insert(all.end(), bytes.begin(), bytes.end());
    unsigned sum = 0;
    std::string line = ":";
    char digits[3];
    for (std::uint8_t b : all) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        line += digits;
        sum += b;
    }
    // The checksum brings the sum of all record bytes to zero modulo 100h. For the bytes F1 3F at
    // 400Eh the sum is 02+40+0E+00+F1+3F = 180h, its low byte is 80h, and 100h - 80h gives 80. The
    // outer mask matters when the low byte is 00: 100h would otherwise print as three digits and
    // be cut to "10".
    std::snprintf(digits, sizeof digits, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + digits + "\r\n";
}

const std::string kEof = ":00000001FF\r\n";

// k counts from the start of the area and is not a chip address: the first data word of the
// PIC16F84A, at 2100h, is k = 0. It must lie inside the area, as nothing here checks it.
std::uint16_t imageAt(const AreaImage& a, std::int32_t k) { return a.image().data()[k]; }

// A word is red while the image differs from the reference. Loads and successful saves are
// expected to bring the two together; an edit drives them apart.
bool noRedWords(const AreaImage& a) {
    for (std::int32_t k = 0; k < a.count(); ++k)
        if (a.image().data()[k] != a.reference().data()[k]) return false;
    return true;
}

// A chip session, its models by name and a flow object over them.
struct Bench {
    ChipSession session;
    // These references are taken before the constructor body applies the chip, so applyChip must
    // fill the existing area objects and not put new ones in their place.
    AreaImage& prog = session.area(ChipSession::kProg);
    AreaImage& data = session.area(ChipSession::kData);
    AreaImage& id = session.area(ChipSession::kId);
    ConfigGrid& cfg = session.config();
    IntelHexFile codec;
    RecordingMessages messages;
    // Must stay below session, codec and messages: members are built in the order they are
    // declared, and this initialiser uses all three.
    ImageFiles files{session, codec, messages};

    // applyChip returns a text that is empty on success. EXPECT is used because the ASSERT macros
    // return from the function and cannot be used in a constructor.
    explicit Bench(const ChipRecord& chip) { EXPECT_TRUE(session.applyChip(chip).empty()); }
};

TEST(ImageFilesFormat, WordsWhenAPresentAreaOtherThanTheSignatureIsWide) {
    struct Case {
        const char* name;
        // Has to be set in every row, if only to an empty lambda, because the loop calls it
        // without a check and an empty std::function throws.
        std::function<void(ChipRecord&)> edit;
        bool words;
    };
    // An area counts as wide when its mask goes beyond FFh, so 100h is the smallest wide mask. The
    // size decides whether the area is there at all: 80000000h is negative as a signed 32-bit
    // number and so counts as absent, like zero.
    const Case cases[] = {
        {"14-bit program", [](ChipRecord&) {}, true},
        {"all byte-wide", [](ChipRecord& c) { c.ProgMask = c.IdMask = c.CfgMask = 0xFF; }, false},
        {"only the signature wide", [](ChipRecord& c) { c.ProgMask = c.IdMask = c.CfgMask = 0xFF; c.SignMask = 0xFFFF; }, false},
        {"wide mask of an absent program area", [](ChipRecord& c) { c.IdMask = c.CfgMask = 0xFF; c.ProgSize = 0; }, false},
        {"negative program size is no area", [](ChipRecord& c) { c.IdMask = c.CfgMask = 0xFF; c.ProgSize = 0x80000000; }, false},
        {"wide data area", [](ChipRecord& c) { c.ProgMask = c.IdMask = c.CfgMask = 0xFF; c.DataMask = 0x100; }, true},
        {"wide identifier", [](ChipRecord& c) { c.ProgMask = c.CfgMask = 0xFF; }, true},
        {"wide configuration", [](ChipRecord& c) { c.ProgMask = c.IdMask = 0xFF; }, true},
    };
    for (const Case& c : cases) {
        ChipRecord chip = starterChip("PIC16F84A");
        // Narrows the data area first, so that it cannot be what makes a chip wide except in the
        // row that widens it on purpose.
        chip.DataMask = 0xFF;
        c.edit(chip);
        EXPECT_EQ(ImageFiles::usesWordFormat(chip), c.words) << c.name;
    }
}

// Loading a HEX file into the starter PIC16F84A (program 0..3FFh, data
// 2100h..213Fh bytes, ID 2000h, configuration 2007h) or a chip made of it.
struct LoadCase {
    const char* name;
    // May be left empty for the chip as it stands in the database; the loop tests it before the
    // call.
    std::function<void(ChipRecord&)> edit;
    std::string file;
    // 1 for a load that succeeds; the loop takes any other value as an expected refusal.
    int result;
    // The boxes expected, in order. An empty list means the load must stay silent, and firstText
    // may only be set when there is at least one title, since it is compared with box 0.
    std::vector<Title> titles;
    std::string firstText;  // checked when not empty
    std::function<void(const Bench&)> check;
};

TEST(ImageFilesLoadHex, PlacesWordsAndTellsTheOperator) {
    const std::string lossText = ImageFiles::dataLossText();
    // On a word-wide chip a file address is halved to get the word address. 400Eh becomes 2007h,
    // the configuration word; 07FCh becomes 3FEh, so its third word falls at 400h, one past the
    // program; 41FCh becomes 20FEh, so its third word would be the first data word, 2100h, yet
    // must not be stored. In the checksum row the bytes 02, 34 and 12 add up to 48h and call for
    // B8, so B9 is off by one.
    const LoadCase cases[] = {
        {"configuration word at byte 400Eh lands in the grid at 2007h", {},
         hexLine(0x0000, 0, {0x34, 0x12, 0xFF, 0x3F}) + hexLine(0x400E, 0, {0xF1, 0x3F}) + kEof, 1, {}, "",
         [](const Bench& m) {
             // The low byte comes first in the file: 34 12 reads as 1234h.
             EXPECT_EQ(imageAt(m.prog, 0), 0x1234);
             EXPECT_EQ(imageAt(m.prog, 1), 0x3FFF);
             EXPECT_EQ(m.cfg.word(0), 0x3FF1);
         }},
        {"byte-wide chip: one file byte a word",
         [](ChipRecord& c) { c.ProgMask = c.IdMask = c.CfgMask = 0xFF; },
         hexLine(0x0010, 0, {0x01, 0x02, 0x03}) + hexLine(0x2100, 0, {0xAA}) + kEof, 1, {}, "",
         [](const Bench& m) {
             // With byte-wide masks the file address is the word address, so 0010h is word 10h and
             // is not halved to 8.
             EXPECT_EQ(imageAt(m.prog, 0x10), 0x01);
             EXPECT_EQ(imageAt(m.prog, 0x12), 0x03);
             EXPECT_EQ(imageAt(m.data, 0), 0xAA);
         }},
        {"words past the program area: the rest loads, then the warning",
         {}, hexLine(0x07FC, 0, {0x11, 0x00, 0x22, 0x00, 0x33, 0x00}) + hexLine(0x4200, 0, {0x5A, 0x00}) + kEof, 1,
         {Title::kMessage}, lossText,
         [](const Bench& m) {
             EXPECT_EQ(imageAt(m.prog, 0x3FE), 0x11);
             EXPECT_EQ(imageAt(m.prog, 0x3FF), 0x22);
             EXPECT_EQ(imageAt(m.data, 0), 0x5A);  // the file goes on after the lost words
         }},
        {"a record running into the data area stores nothing there",
         {}, hexLine(0x41FC, 0, {0x01, 0x00, 0x02, 0x00, 0x03, 0x00}) + kEof, 1, {Title::kMessage}, lossText,
         [](const Bench& m) { EXPECT_EQ(imageAt(m.data, 0), 0xFF); }},
        {"a data record without data bytes gives no word, as srec_cat reads it",
         {}, hexLine(0x0000, 0, {0x34, 0x12}) + hexLine(0x0002, 0, {}) + hexLine(0x0004, 0, {0x11, 0x00}) + kEof, 1,
         {}, "",
         [](const Bench& m) {
             EXPECT_EQ(imageAt(m.prog, 0), 0x1234);
             // Byte 0002h is word 1. The empty record there must leave the word blank, not set it
             // to zero.
             EXPECT_EQ(imageAt(m.prog, 1), 0x3FFF);
             EXPECT_EQ(imageAt(m.prog, 2), 0x0011);
         }},
        {"a bad checksum shows the codec's text", {},
         ":020000003412B9\r\n" + kEof, 0, {Title::kError}, std::string("TWorkHexFile. Считаны неправильные данные."_w), {}},
        {"fresh words show no red", {}, hexLine(0x0000, 0, {0x34, 0x12}) + hexLine(0x4000, 0, {0x05, 0x00}) + kEof, 1,
         {}, "",
         [](const Bench& m) {
             // A load must bring the reference along with the image; otherwise each loaded word
             // would look like an unsaved edit.
             EXPECT_TRUE(noRedWords(m.prog));
             EXPECT_TRUE(noRedWords(m.id));
             EXPECT_EQ(imageAt(m.id, 0), 0x05);
         }},
    };
    ScratchDir dir;
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChipRecord chip = starterChip("PIC16F84A");
        if (c.edit) c.edit(chip);
        // A new bench for each case, so that words and boxes from an earlier file cannot satisfy
        // the checks of this one.
        Bench bench(chip);
        const std::string path = dir.file("image.hex");
        ScratchDir::write(path, c.file);
        EXPECT_EQ(bench.files.LoadHexImage(path).ok, c.result == 1);
        // Fatal on purpose: the lines below index the boxes by the expected titles and would run
        // past the end if fewer had come up.
        ASSERT_EQ(bench.messages.boxes.size(), c.titles.size());
        for (std::size_t i = 0; i < c.titles.size(); ++i) EXPECT_EQ(bench.messages.boxes[i].title, c.titles[i]);
        if (!c.firstText.empty()) {
            EXPECT_EQ(bench.messages.boxes[0].text, c.firstText);
        }
        if (c.check) c.check(bench);
    }
}

// What a load tells a front end that has no boxes to show: whether the
// file held any data at all, how many of its words no area took and the
// lowest of them.
TEST(ImageFilesLoadHex, CountsTheWordsNoAreaTookAndWhetherThereWasData) {
    const struct {
        const char* name;
        std::string file;
        bool hadData;
        std::uint32_t lostWords;
        // A word address, not a byte address, and 0 when nothing was lost, so it only means
        // something together with lostWords. In the row with two records, 4400h is word 2200h,
        // past the data area, and 0800h gives words 400h and 401h: three are lost and 400h is
        // reported although it is read second.
        std::uint32_t firstLost;
    } cases[] = {
        {"nothing but the end record", kEof, false, 0, 0},
        {"no line at all", "", false, 0, 0},
        {"words in the areas", hexLine(0x0000, 0, {0x34, 0x12}) + hexLine(0x400E, 0, {0xF1, 0x3F}) + kEof, true, 0, 0},
        {"one word past the program area, then the data area",
         hexLine(0x07FC, 0, {0x11, 0x00, 0x22, 0x00, 0x33, 0x00}) + hexLine(0x4200, 0, {0x5A, 0x00}) + kEof, true, 1,
         0x400},
        {"a record running into the data area: none of it stored",
         hexLine(0x41FC, 0, {0x01, 0x00, 0x02, 0x00, 0x03, 0x00}) + kEof, true, 3, 0x20FE},
        {"the lowest address counts, not the first in the file",
         hexLine(0x4400, 0, {0x01, 0x00}) + hexLine(0x0800, 0, {0x02, 0x00, 0x03, 0x00}) + kEof, true, 3, 0x400},
        // Identifier 2000h..2003h, signature 2006h, configuration 2007h: the
        // words between them and the signature word go nowhere, the
        // configuration word goes into the grid.
        {"a record across the identifier, the signature and the configuration",
         hexLine(0x4000, 0, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 0xF1, 0x3F}) + kEof, true, 3, 0x2004},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench(starterChip("PIC16F84A"));
        const std::string path = dir.file("image.hex");
        ScratchDir::write(path, c.file);
        // Only the step of one is checked, so the test does not depend on where the counter
        // starts.
        const std::uint64_t loadsBefore = bench.files.loadCount();
        const ImageFileResult result = bench.files.LoadHexImage(path);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.hadData, c.hadData);
        EXPECT_EQ(result.lostWords, c.lostWords);
        EXPECT_EQ(result.firstLost, c.firstLost);
        EXPECT_EQ(result.dataLost, c.lostWords > 0);
        // The data-loss box exactly when words were lost; no data is no loss.
        EXPECT_EQ(bench.messages.boxes.size(), c.lostWords > 0 ? 1u : 0u);
        EXPECT_EQ(bench.files.loadCount(), loadsBefore + 1);
        // The result stays available after the call, for a caller that did not keep the returned
        // value.
        EXPECT_EQ(bench.files.lastLoad().lostWords, c.lostWords);
        EXPECT_EQ(bench.files.lastLoad().hadData, c.hadData);
    }
}

TEST(ImageFilesLoadHex, KeepsWhatTheFileDoesNotCoverAndReportsAMissingFile) {
    ScratchDir dir;
    Bench bench(starterChip("PIC16F84A"));
    bool inside = false;
    // Puts 0001 into program word 0. The file's only data record is at byte 0002h, which is word
    // 1, so word 0 must survive the load.
    ASSERT_TRUE(bench.prog.placeWords("0000000001", inside));
    const std::string path = dir.file("image.hex");
    ScratchDir::write(path, hexLine(0x0002, 0, {0x02, 0x00}) + kEof);
    EXPECT_TRUE(bench.files.LoadHexImage(path).ok);
    EXPECT_EQ(imageAt(bench.prog, 0), 0x0001);
    EXPECT_EQ(imageAt(bench.prog, 1), 0x0002);

    EXPECT_FALSE(bench.files.LoadHexImage(dir.file("missing.hex")).ok);
    // Both loads share this bench, so a single box also proves that the first load said nothing.
    ASSERT_EQ(bench.messages.boxes.size(), 1u);
    EXPECT_EQ(bench.messages.boxes[0].title, Title::kError);
    EXPECT_NE(bench.messages.boxes[0].text.find(dir.file("missing.hex")), std::string::npos);
}

TEST(ImageFilesLoadHex, NamesTheLineItCannotRead) {
    // Lines are counted from 1. The record of type 02 has a correct checksum (02+02+10 = 14h,
    // which calls for EC), so it can only be refused for its type.
    const struct {
        const char* name;
        std::string file;
        int line;  // 0: no line to blame
    } cases[] = {
        {"a line that is no record", hexLine(0x0000, 0, {0x01, 0x02}) + hexLine(0x0002, 0, {0x03, 0x04}) + "garbage\r\n" + kEof, 3},
        {"a record type the codec does not know", hexLine(0x0000, 0, {0x01, 0x02}) + ":020000021000EC\r\n" + kEof, 2},
        {"a file that reads", hexLine(0x0000, 0, {0x01, 0x02}) + kEof, 0},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench(starterChip("PIC16F84A"));
        const std::string path = dir.file("image.hex");
        ScratchDir::write(path, c.file);
        const ImageFileResult result = bench.files.LoadHexImage(path);
        EXPECT_EQ(result.ok, c.line == 0);
        EXPECT_EQ(result.line, c.line);
        if (!result.ok) {
            ASSERT_EQ(bench.messages.boxes.size(), 1u);
            // A front end without boxes gets the same text through the result as the operator
            // sees.
            EXPECT_EQ(result.error, bench.messages.boxes[0].text);
        }
    }
}

TEST(ImageFilesBin, FillsOneAreaFromItsStart) {
    struct Case {
        const char* name;
        std::size_t fileBytes;
        bool warning;
    };
    const Case cases[] = {
        {"10 bytes: five words, the rest blank", 10, false},
        {"longer than the area: the first words and the warning", 2 * 0x800 + 6, true},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipRecord chip = starterChip("PIC16F628A");  // program 800h words, 3FFF
        // A BIN file carries no addresses, so the chip is left with one area to fill. This has to
        // be done before the bench is built, since its constructor applies the chip.
        chip.DataSize = 0;
        Bench bench(chip);
        std::string bytes;
        // Even bytes carry the low half of the word number and odd bytes are 01, so word k reads
        // 0100h plus k modulo 256: word 4 is 0104h and word 7FFh is 01FFh. Each word fits the
        // 14-bit mask.
        for (std::size_t i = 0; i < c.fileBytes; ++i) bytes += static_cast<char>(i % 2 ? 0x01 : i / 2 % 256);
        ScratchDir::write(dir.file("image.bin"), bytes);
        EXPECT_TRUE(bench.files.LoadBinImage(dir.file("image.bin")).ok);
        EXPECT_EQ(imageAt(bench.prog, 4), 0x0104);
        const std::int32_t last = 0x7FF;
        // Ten bytes end at word 4 and leave the last word blank at 3FFFh. The long file has 803h
        // words, so it reaches the last word and runs three past it.
        EXPECT_EQ(imageAt(bench.prog, last), c.fileBytes > 2 * 0x800 ? 0x01FF : 0x3FFF);
        ASSERT_EQ(bench.messages.boxes.size(), c.warning ? 1u : 0u);
        if (c.warning) {
            EXPECT_EQ(bench.messages.boxes[0].text, ImageFiles::dataLossText());
        }
    }
}

TEST(ImageFilesBin, CountsTheWordsPastTheAreaAndWhetherThereWasData) {
    const struct {
        const char* name;
        std::size_t fileBytes;
        bool hadData;
        std::uint32_t lostWords;
    } cases[] = {
        {"an empty file", 0, false, 0},
        {"the whole area", 2 * 0x800, true, 0},
        {"three words more", 2 * 0x800 + 6, true, 3},
        {"half a word more", 2 * 0x800 + 1, true, 1},
        {"half a word inside the area", 2 * 0x100 + 1, true, 1},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChipRecord chip = starterChip("PIC16F628A");  // program 800h words, 3FFF
        chip.DataSize = 0;
        Bench bench(chip);
        ScratchDir::write(dir.file("image.bin"), std::string(c.fileBytes, '\x01'));
        const ImageFileResult result = bench.files.LoadBinImage(dir.file("image.bin"));
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.hadData, c.hadData);
        EXPECT_EQ(result.lostWords, c.lostWords);
        // An odd last byte makes half a word, which counts as lost even inside the area: 201h
        // bytes give 100h whole words, and word 100h is the one lost. A longer file loses from the
        // end of the area, hence the cap: 1006h bytes halve to 803h, but the first lost word is
        // 800h.
        EXPECT_EQ(result.firstLost, c.lostWords == 0 ? 0u : std::min<std::uint32_t>(c.fileBytes / 2, 0x800u));
        EXPECT_EQ(bench.files.lastLoad().lostWords, c.lostWords);
    }
}

TEST(ImageFilesBin, AChipWithoutProgramAndDataIsRefused) {
    ChipRecord chip = starterChip("PIC16F84A");
    chip.ProgSize = chip.DataSize = 0;
    Bench bench(chip);
    ScratchDir dir;
    // The file does not exist, yet the load must give the same text as the save, so the refusal is
    // about the chip and not the file.
    EXPECT_FALSE(bench.files.LoadBinImage(dir.file("x.bin")).ok);
    EXPECT_FALSE(bench.files.SaveBinImage(dir.file("x.bin")).ok);
    ASSERT_EQ(bench.messages.boxes.size(), 2u);
    for (const auto& box : bench.messages.boxes) {
        EXPECT_EQ(box.title, Title::kError);
        EXPECT_EQ(box.text, "Непредвиденная ошибка."_w);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.bin")));
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // getline drops the line feed but keeps the carriage return, which is why the comparisons
    // below add "\n" to a line or expect a trailing "\r".
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(ImageFilesSaveHex, WritesProgramIdentifierConfigurationThenTheEnd) {
    ChipRecord chip = starterChip("PIC16F84A");
    chip.DataSize = 0;
    Bench bench(chip);
    std::string edited;
    ASSERT_TRUE(bench.prog.editWord(3, "1234", edited));
    ASSERT_TRUE(bench.id.editWord(0, "000A", edited));
    bench.cfg.editWord(0, 0x3FF1);
    // Makes sure the edit did leave a red word; without this the check after the save could pass
    // with nothing to clear.
    ASSERT_FALSE(noRedWords(bench.prog));

    ScratchDir dir;
    const std::string path = dir.file("out.hex");
    EXPECT_TRUE(bench.files.SaveHexImage(path).ok);
    EXPECT_TRUE(bench.messages.boxes.empty());
    EXPECT_TRUE(noRedWords(bench.prog));
    EXPECT_TRUE(noRedWords(bench.id));

    const auto out = lines(ScratchDir::read(path));
    // 400h program words at eight a record make 80h lines, followed by one line each for the
    // identifier, the configuration and the end record.
    ASSERT_EQ(out.size(), 0x400u / 8 + 1 + 1 + 1);
    EXPECT_EQ(out[0].substr(0, 9), ":10000000");
    // The first four words, low byte first: three blanks of 3FFFh, then the edited 1234h as 34 12.
    EXPECT_EQ(out[0].substr(9, 16), "FF3FFF3FFF3F3412");
    // Record 7Fh starts at byte 7Fh * 10h = 7F0h, the last 16 bytes of the program area.
    EXPECT_EQ(out[0x7F].substr(0, 9), ":1007F000");
    EXPECT_EQ(out[0x80] + "\n", hexLine(0x4000, 0, {0x0A, 0x00, 0xFF, 0x3F, 0xFF, 0x3F, 0xFF, 0x3F}));
    EXPECT_EQ(out[0x81] + "\n", hexLine(0x400E, 0, {0xF1, 0x3F}));
    EXPECT_EQ(out[0x82], ":00000001FF\r");
    // The record type sits at characters 7 and 8, after the colon, two count digits and four
    // address digits.
    for (const std::string& line : out) EXPECT_NE(line.substr(7, 2), "04") << line;  // no extended address
}

TEST(ImageFilesSaveHex, AreasAboveByte10000hGetExtendedAddressesAndLoadBack) {
    const ChipRecord chip = starterChip("PIC18F452");
    Bench saved(chip);
    std::string edited;
    ASSERT_TRUE(saved.prog.editWord(0x3FFF, "BEEF", edited));
    ASSERT_TRUE(saved.data.editWord(1, "1234", edited));
    saved.cfg.editWord(1, 0x0E0F);
    ScratchDir dir;
    ASSERT_TRUE(saved.files.SaveHexImage(dir.file("p18.hex")).ok);
    const std::string text = ScratchDir::read(dir.file("p18.hex"));
    // A type 04 record gives the upper 16 address bits, here 00F0h. The sum 02+04+F0 is F6h, which
    // makes the checksum 0A.
    EXPECT_NE(text.find(":0200000400F00A\r\n"), std::string::npos);  // the EEPROM at byte F00000h

    Bench loaded(chip);
    EXPECT_TRUE(loaded.files.LoadHexImage(dir.file("p18.hex")).ok);
    EXPECT_TRUE(loaded.messages.boxes.empty());
    EXPECT_EQ(imageAt(loaded.prog, 0x3FFF), 0xBEEF);
    EXPECT_EQ(imageAt(loaded.data, 1), 0x1234);
    // Compared with what the first grid holds after the edit rather than with 0E0Fh, so the test
    // does not depend on which bits the grid keeps.
    EXPECT_EQ(loaded.cfg.word(1), saved.cfg.word(1));
}

TEST(ImageFilesCyrillicFolder, OpensAndSavesHexAndBin) {
    ScratchDir dir;
    // The flows take their paths as CP1251 text, so the scratch folder's path is converted before
    // the Cyrillic name is added. Calls to std::filesystem need it converted back with toFsPath.
    const std::string folder = cp1251::fromFsPath(dir.file("")) + std::string("Прошивки"_w);
    std::filesystem::create_directory(cp1251::toFsPath(folder));
    ASSERT_TRUE(std::filesystem::exists(dir.file("") + "Прошивки"));  // UTF-8 on the disk

    ChipRecord chip = starterChip("PIC16F628A");
    chip.DataSize = 0;  // BIN wants one area
    Bench saved(chip);
    std::string edited;
    ASSERT_TRUE(saved.prog.editWord(0x123, "2ABC", edited));
    const std::string hexPath = folder + "/" + std::string("образ.hex"_w);
    const std::string binPath = folder + "/" + std::string("образ.bin"_w);
    EXPECT_TRUE(saved.files.SaveHexImage(hexPath).ok);
    EXPECT_TRUE(saved.files.SaveBinImage(binPath).ok);
    EXPECT_TRUE(saved.messages.boxes.empty());
    EXPECT_TRUE(std::filesystem::exists(dir.file("") + "Прошивки/образ.hex"));

    for (bool hex : {true, false}) {
        Bench loaded(chip);
        EXPECT_TRUE(hex ? loaded.files.LoadHexImage(hexPath).ok : loaded.files.LoadBinImage(binPath).ok);
        EXPECT_TRUE(loaded.messages.boxes.empty());
        EXPECT_EQ(imageAt(loaded.prog, 0x123), 0x2ABC);
    }
    EXPECT_EQ(std::filesystem::directory_iterator(cp1251::toFsPath(folder)) != std::filesystem::directory_iterator(),
              true);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(cp1251::toFsPath(folder))) ++files;
    EXPECT_EQ(files, 2);  // no scratch file left beside them
}

// The words of a gpasm HEX file for the PIC16F877A, loaded into the chip's
// areas, against the bytes srec_cat reads from the same file.
TEST(ImageFilesGpasm, Pic16f877aWordForWordAsSrecCatReadsIt) {
    if (std::system("command -v srec_cat >/dev/null 2>&1") != 0) GTEST_SKIP() << "srec_cat is not installed";
    const std::string hex = kRepo + "/tests/chipdb/gpasm/pic16f877a.hex";
    ScratchDir dir;
    // Two fills tell defined bytes from gaps.
    std::map<int, std::string> filled;
    // A byte the file defines comes out the same with both fills; a gap comes out as 00 in one and
    // FF in the other.
    for (int fill : {0x00, 0xFF}) {
        const std::string bin = dir.file("fill" + std::to_string(fill) + ".bin");
        const std::string command = "srec_cat '" + hex + "' -intel -fill " + std::to_string(fill) +
                                    " 0 0x4400 -o '" + bin + "' -binary >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        filled[fill] = ScratchDir::read(bin);
        // 4400h bytes cover the words up to 21FFh, beyond the end of the data area. fileWord
        // indexes these strings without a check, so a short one must stop the test here.
        ASSERT_EQ(filled[fill].size(), 0x4400u);
    }
    auto fileWord = [&](std::uint32_t word, std::uint16_t blank) -> std::uint16_t {
        const std::size_t at = 2 * static_cast<std::size_t>(word);
        const bool defined = filled[0x00][at] == filled[0xFF][at] && filled[0x00][at + 1] == filled[0xFF][at + 1];
        if (!defined) return blank;
        // The casts to unsigned char keep a byte of 80h or more from being sign-extended where
        // char is signed, which would fill the high half of the word with ones.
        return static_cast<std::uint16_t>(static_cast<unsigned char>(filled[0x00][at]) |
                                          static_cast<unsigned char>(filled[0x00][at + 1]) << 8);
    };

    const ChipRecord chip = starterChip("PIC16F877A");
    Bench bench(chip);
    ASSERT_TRUE(bench.files.LoadHexImage(hex).ok);
    EXPECT_TRUE(bench.messages.boxes.empty());
    int defined = 0;
    for (const AreaImage* area : {&bench.prog, &bench.data, &bench.id}) {
        for (std::int32_t k = 0; k < area->size(); ++k) {
            const std::uint32_t word = static_cast<std::uint32_t>(area->start() + k);
            // A blank word has all the bits of its mask set, so the mask serves as the value for
            // gaps. Defined words are cut to it as well, because srec_cat knows nothing of the
            // area's width.
            const std::uint16_t expected = fileWord(word, area->mask()) & area->mask();
            ASSERT_EQ(imageAt(*area, k), expected) << "word " << std::hex << word;
            // A defined word that equals the blank value is not counted, so the total can only be
            // too low, never too high.
            if (expected != area->mask()) ++defined;
        }
    }
    EXPECT_GT(defined, 20);  // the EEPROM text and the code, not just blanks
    EXPECT_EQ(bench.cfg.word(0), fileWord(0x2007, 0x3FFF));
    EXPECT_NE(bench.cfg.word(0), 0x3FFF);

    // Saved back, srec_cat finds every defined byte unchanged.
    ASSERT_TRUE(bench.files.SaveHexImage(dir.file("back.hex")).ok);
    const std::string back = dir.file("back.bin");
    ASSERT_EQ(std::system(("srec_cat '" + dir.file("back.hex") + "' -intel -fill 0xFF 0 0x4400 -o '" + back +
                           "' -binary >/dev/null 2>&1")
                              .c_str()),
              0);
    const std::string backBytes = ScratchDir::read(back);
    ASSERT_EQ(backBytes.size(), 0x4400u);
    for (std::size_t at = 0; at < 0x4400; ++at)
        if (filled[0x00][at] == filled[0xFF][at]) {
            // Only bytes the original file defined are compared; a save writes blank words too, so
            // gaps may come back filled.
            ASSERT_EQ(backBytes[at], filled[0x00][at]) << "byte " << at;
        }
}

}  // namespace
