// brisel18-cli end to end: each row runs the built executable, command after
// command, against a fresh devsim process on a pseudo-terminal, and checks
// the exit status and what the commands print.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backgroundcli.h"
#include "clirun.h"
#include "devsimfolder.h"
#include "devsimmemory.h"
#include "shellcommand.h"

namespace fs = std::filesystem;

namespace {
// One command of a row. In args, {port} {dir} {demo} and {src} stand for
// the device's link, the row's folder, the demo image and the source tree.
struct Step {
    std::string args;
    int status;
    std::string stdoutHas;  // empty: not checked
    std::string stderrHas;
    // Empty: not checked. kNoJob: no job ran, so nothing reached the device.
    std::string stdoutLacks = {};
};

// Every job's report starts with the device's initialisation; a command
// refused before the port is opened prints none.
const std::string kNoJob = "Инициализация";

// Images for a PIC12F675, whose last program word (3FFh) holds the factory's
// oscillator calibration: one word at 0 and nothing at 3FFh; the same with
// its own word at 3FFh; and 3FFh alone, holding devsim's factory word.
void writeCalibrationImages(const fs::path& dir) {
    const std::string end = ":00000001FF\r\n";
    std::ofstream(dir / "cal-plain.hex", std::ios::binary) << ":020000000528D1\r\n" << end;
    std::ofstream(dir / "cal-own.hex", std::ios::binary) << ":020000000528D1\r\n:0207FE00FF34C6\r\n" << end;
    std::ofstream(dir / "cal-only.hex", std::ios::binary) << ":0207FE00803445\r\n" << end;
}

// Each word read went into the user's data folder, one line a read.
void calibrationWasBackedUp(const fs::path& dir) {
    const std::string backup = readAll(dir / "data" / "brisel18" / "calibration" / "PIC12F675.txt");
    std::size_t lines = 0;
    for (std::size_t at = backup.find(" 0003FF 3480\n"); at != std::string::npos; at = backup.find(" 0003FF 3480\n", at + 1))
        ++lines;
    EXPECT_EQ(lines, 4u) << backup;
}

// The factory's words as devsim keeps them: the RETLW at 3FFh and the
// band-gap bits 01 of the configuration word.
void factoryWordsKept(const fs::path& dir) {
    EXPECT_EQ(memoryWord(dir / "chip.hex", 0x3FF), std::optional<unsigned>(0x3480));
    const std::optional<unsigned> config = memoryWord(dir / "chip.hex", 0x2007);
    ASSERT_TRUE(config);
    EXPECT_EQ(*config & 0x3000, 0x1000u);
}

// The demo's EEPROM kept under another image's program: the demo's first
// data word, its blank words, and the other image's first program word.
void dataAreaKept(const fs::path& dir) {
    EXPECT_EQ(memoryWord(dir / "chip.hex", 0x2100), std::optional<unsigned>(0x42));
    EXPECT_EQ(memoryWord(dir / "chip.hex", 0x2110).value_or(0xFF), 0xFFu);
    EXPECT_EQ(memoryWord(dir / "chip.hex", 0x0000), std::optional<unsigned>(0x2800));
}

struct Row {
    const char* name;
    std::vector<std::string> devsimArgs;
    std::vector<Step> steps;
    // A check of the files the steps left, none when null.
    void (*after)(const fs::path& dir) = nullptr;
};

// Rows print as their names in test output.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// The demo image with the program word at byte address 10h changed, the
// record's checksum made good again.
void writeChangedImage(const fs::path& path) {
    std::istringstream in(readAll(kDemo));
    std::ofstream out(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(":10001000", 0) == 0) {
            std::vector<unsigned> bytes;
            for (std::size_t i = 1; i + 1 < line.size() - 2; i += 2)
                bytes.push_back(static_cast<unsigned>(std::stoul(line.substr(i, 2), nullptr, 16)));
            bytes[4] ^= 0x01;
            unsigned sum = 0;
            std::ostringstream record;
            record << ':' << std::uppercase << std::hex;
            for (const unsigned b : bytes) {
                sum += b;
                record << (b < 16 ? "0" : "") << b;
            }
            const unsigned check = (0x100 - (sum & 0xFF)) & 0xFF;
            record << (check < 16 ? "0" : "") << check;
            line = record.str();
        }
        out << line << "\r\n";
    }
}

// The demo image with its third line no Intel HEX record.
void writeBadImage(const fs::path& path) {
    std::istringstream in(readAll(kDemo));
    std::ofstream out(path, std::ios::binary);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) out << (n == 3 ? std::string(":10GARBAGE") : line) << "\n";
}

// The demo image behind an extended linear address record that puts its
// words beyond any chip: every line is a good Intel HEX record, and the
// codec refuses the first data record it cannot place, on line 2.
void writeFarImage(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << ":02000004FFFFFC\r\n" << readAll(kDemo);
}

// A HEX file of nothing but its end record: an image without a word.
void writeEndOnlyImage(const fs::path& path) { std::ofstream(path, std::ios::binary) << ":00000001FF\r\n"; }

// The read went through the link onto the file it names, which did not
// exist yet; the link stays.
void linkTargetWasMade(const fs::path& dir) {
    EXPECT_TRUE(fs::is_symlink(dir / "link.hex"));
    EXPECT_TRUE(fs::is_regular_file(dir / "made.hex"));
    EXPECT_NE(readAll(dir / "made.hex").find(":00000001FF"), std::string::npos);
}

// srec_cmp over the addresses the demo image programs: the file read back
// holds every word of the chip, the demo only some.
void readBackEqualsDemo(const fs::path& dir) {
    const std::string command = "srec_cmp " + quoted(kDemo) + " -Intel " + quoted((dir / "back.hex").string()) +
                                " -Intel -crop -within " + quoted(kDemo) + " -Intel > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

const Row kRows[] = {
    {"ProgramThenVerify",
     {},
     {{"program {demo} --chip PIC16F877A --port {port}", 0, "Задание выполнено.", ""},
      {"verify {demo} --chip PIC16F877A --port {port}", 0, "Верификация микросхемы - Норма.", ""}}},
    {"ReadBackEqualsOnEveryProgrammedWord",
     {},
     {{"program {demo} --chip PIC16F877A --port {port}", 0, "", ""},
      {"read {dir}/back.hex --chip PIC16F877A --port {port}", 0, "Чтение микросхемы - Норма.", ""}},
     readBackEqualsDemo},
    {"VerifyOfAChangedImageNamesTheWord",
     {},
     {{"program {demo} --chip PIC16F877A --port {port}", 0, "", ""},
      {"verify {dir}/changed.hex --chip PIC16F877A --port {port}", 1,
       "Данные микросхемы не соответствуют загруженным данным.", ""},
      {"verify {dir}/changed.hex --chip PIC16F877A --port {port}", 1, "program 000008: expected", ""}}},
    {"BlankOfAProgrammedChip",
     {},
     {{"blank --chip PIC16F877A --port {port}", 0, "Проверка микросхемы на чистоту - Норма.", ""},
      {"program {demo} --chip PIC16F877A --port {port}", 0, "", ""},
      {"blank --chip PIC16F877A --port {port}", 1, "Данные микросхемы не соответствуют шаблону чистоты.", ""},
      {"erase --chip PIC16F877A --port {port}", 0, "Стирание - Норма.", ""},
      {"blank --chip PIC16F877A --port {port}", 0, "", ""}}},
    {"WriteErrorIsAChipFailure",
     {"--error-write", "0008"},
     {{"program {demo} --chip PIC16F877A --port {port}", 1, "Ошибка программирования", ""}}},
    {"BadHexLineIsNamed",
     {},
     {{"program {dir}/bad.hex --chip PIC16F877A --port {port}", 2, "", "bad.hex:3:"},
      {"program {dir}/far.hex --chip PIC16F877A --port {port}", 2, "", "far.hex:2:"}}},
    {"BadInputIsRefusedBeforeTheDevice",
     {},
     {{"program {demo} --chip PIC99X1 --port {port}", 2, "", "unknown chip \"PIC99X1\""},
      {"program {dir}/missing.hex --chip PIC16F877A --port {port}", 2, "", "missing.hex: no such file"},
      {"program {demo} --chip PIC16F877A --port {port} --set FOSC=XX", 2, "", "its options are: LP | XT | HS | RC"},
      {"program {demo} --chip PIC16F877A --port {port} --set OSC=RC", 2, "", "no field \"OSC\""},
      {"program {demo} --chip PIC16F877A", 2, "", "needs --port"},
      {"frobnicate", 2, "", "unknown command"},
      {"function 3 --chip PIC16F877A --port {port}", 2, "", "no additional function 3"},
      {"program {demo} --chip PIC16F877A --port COM99", 2, "", "--port COM99"},
      {"blank --chip 'Прошивка Brisel18' --port {port}", 2, "",
       "В выполнении отказано. Неправильно выбран тип микросхемы. (the programmer firmware record serves"},
      {"upgrade {demo} --chip PIC16F877A --port {port}", 2, "",
       "В выполнении отказано. Неправильно выбран тип микросхемы. (upgrade takes the programmer"}}},
    {"SetChoosesAConfigurationOption",
     {},
     {{"program {demo} --chip PIC16F877A --port {port} --set fosc=rc --areas c", 0, "Программирование конфигурации - Норма.", ""},
      {"read {dir}/back.hex --chip PIC16F877A --port {port}", 0, "", ""}}},
    {"VerifyListsAConfigurationDifference",
     {},
     {{"program {demo} --chip PIC16F877A --port {port}", 0, "", ""},
      {"verify {demo} --chip PIC16F877A --port {port} --set fosc=rc", 1, "  configuration 002007: expected", ""}}},
    {"SilentDeviceIsALinkFailure",
     {"--silence", "1"},
     {{"blank --chip PIC16F877A --port {port}", 3, "Внешнее устройство не отвечает", ""},
      {"version --port {port}", 3, "Текущая версия ВУ: ?\?/?\?", ""}}},
    {"PortThatCannotOpen",
     {},
     {{"blank --chip PIC16F877A --port {dir}/no-such-device", 3, "", "cannot open"}}},
    {"ChannelTestsAndVersion",
     {},
     {{"test --port {port} --count 3", 0, "Тестирование завершено. Норма.", ""},
      {"testmir --port {port} --pattern 00FF", 0, "Тестирование завершено. Норма.", ""},
      {"version --port {port}", 0, "01/05", ""}}},
    // A number wrapped round, or a letter read as 0, would run function 0:
    // the erase. The verify at the end finds the program intact.
    {"AFunctionNumberMustNameAFunctionOfTheChip",
     {},
     {{"program {demo} --chip PIC16F877A --port {port}", 0, "", ""},
      {"function 4294967296 --chip PIC16F877A --port {port}", 2, "",
       "no additional function 4294967296; give one of the chip's: 0 Стирание", kNoJob},
      {"function h --chip PIC16F877A --port {port}", 2, "", "not a function number; give one of the chip's: 0",
       kNoJob},
      {"function -0 --chip PIC16F877A --port {port}", 2, "", "not a function number", kNoJob},
      {"function 16 --chip PIC16F877A --port {port}", 2, "", "no additional function 16", kNoJob},
      {"verify {demo} --chip PIC16F877A --port {port}", 0, "Верификация микросхемы - Норма.", ""}}},
    {"NumbersThatDoNotFitAreRefusedNotWrapped",
     {},
     {{"test --port {port} --count 4294967297", 2, "", "--count 4294967297", kNoJob},
      {"test --port {port} --count 4294967296", 2, "", "from 1 to 4294967295", kNoJob},
      {"test --port {port} --count 99999999999999999999", 2, "", "--count 99999999999999999999", kNoJob},
      // 130 digits: more than the device's test buffer, so no frame could
      // carry them.
      {"testmir --port {port} --pattern " + std::string(130, 'A'), 2, "", "at most 128", "Зеркальное"},
      {"test --port {port} --pattern " + std::string(128, '5') + " --count 2", 0, "Тестирование завершено. Норма.",
       ""}}},
    {"AnAreaListMustNameAnArea",
     {},
     {{"program {demo} --chip PIC16F877A --port {port} --areas ,,,", 2, "", "name at least one area", kNoJob},
      {"program {demo} --chip PIC16F877A --port {port} --areas=", 2, "", "name at least one area", kNoJob},
      {"program {demo} --chip PIC16F877A --port {port} --areas p,x", 2, "", "'x' is none of p, d, i, c", kNoJob},
      {"blank --chip PIC16F877A --port {port}", 0, "Проверка микросхемы на чистоту - Норма.", ""}}},
    // Where the image read would go is checked before the device is asked
    // for it, not after the whole read.
    {"ReadChecksWhereItWritesBeforeTheDevice",
     {},
     {{"read {dir}/nowhere/back.hex --chip PIC16F877A --port {port}", 2, "", "there is no folder", kNoJob},
      {"read {dir}/back.txt --chip PIC16F877A --port {port}", 2, "", "must end in .hex or .bin", kNoJob},
      {"read {dir}/back.bin --chip PIC16F877A --port {port}", 2, "", "use a .hex file", kNoJob},
      {"read {dir}/folder.hex --chip PIC16F877A --port {port}", 2, "", "is a folder, not a file", kNoJob},
      {"read {dir}/pipe.hex --chip PIC16F877A --port {port}", 2, "", "is a named pipe (FIFO), not a file",
       kNoJob},
      {"read {dir}/gone.hex --chip PIC16F877A --port {port}", 2, "", "there is no folder", kNoJob}}},
    {"ReadOntoADanglingLinkMakesTheFileItNames",
     {},
     {{"read {dir}/link.hex --chip PIC16F877A --port {port}", 0, "Чтение микросхемы - Норма.", ""}},
     linkTargetWasMade},
    {"AFolderOrAPipeIsNoImageFile",
     {},
     {{"program {dir}/folder.hex --chip PIC16F877A --port {port}", 2, "", "folder.hex: is a folder, not a file",
       kNoJob},
      {"verify {dir}/pipe.hex --chip PIC16F877A --port {port}", 2, "", "pipe.hex: is a named pipe (FIFO), not a file",
       kNoJob}}},
    // An image without data would program every word blank; words that no
    // area takes mean the wrong chip or the wrong file. Refused unless
    // --force, and then still named.
    {"AnImageThatCannotBeRightIsRefusedUnlessForced",
     {},
     {{"program {dir}/end-only.hex --chip PIC16F877A --port {port}", 2, "",
       "end-only.hex: the file holds no data", kNoJob},
      {"verify {dir}/end-only.hex --chip PIC16F877A --port {port}", 2, "", "--force would verify it", kNoJob},
      {"program {dir}/empty.hex --chip PIC16F877A --port {port}", 2, "", "empty.hex: the file holds no data",
       kNoJob},
      {"program {src}/tests/chipdb/gpasm/pic16f877a.hex --chip PIC12F675 --port {port}", 2, "",
       "129 words fall outside every area of PIC12/PIC12F675, the first at word address 001FFF", kNoJob},
      // That file's configuration word, read as a PIC12F675's, turns its
      // code protection on.
      {"program {src}/tests/chipdb/gpasm/pic16f877a.hex --chip PIC12F675 --port {port} --force --allow-protect", 0,
       "Задание выполнено.", "warning: " + std::string(BRISEL_SOURCE_DIR) +
                                 "/tests/chipdb/gpasm/pic16f877a.hex: 129 words fall outside"},
      {"program {dir}/end-only.hex --chip PIC16F877A --port {port} --force", 0, "Задание выполнено.",
       "the file holds no data"}}},
    // A protected chip can no longer be read or verified: its configuration
    // goes only with --allow-protect, and the refusal names what protects.
    {"AProtectingConfigurationNeedsAllowProtect",
     {},
     {{"program {demo} --chip PIC16F877A --port {port} --set CP=Вкл --set CPD=Вкл", 2, "",
       "the configuration protects the chip (CPD: Вкл, CP: Вкл)", kNoJob},
      {"program {demo} --chip PIC16F877A --port {dir}/no-such-device --set CP=Вкл --areas c", 2, "",
       "give --allow-protect", kNoJob},
      {"program {demo} --chip PIC16F877A --port {port} --set CP=Вкл --areas p", 0, "Задание выполнено.", ""},
      {"program {demo} --chip PIC16F877A --port {port} --set CP=Вкл --allow-protect --areas c", 0,
       "Программирование конфигурации - Норма.", ""},
      {"program {demo} --chip PIC16F877A --port {port} --allow-protect=yes", 2, "",
       "option --allow-protect takes no value", kNoJob}}},
    // Another type in the socket: one red line with both IDs instead of a
    // list of differences; the revision bits do not count.
    {"AnotherTypesDeviceIdIsAWrongChip",
     {"--device-id", "0E23"},
     {{"verify {demo} --chip PIC12F675 --port {port} --force", 1,
       "Ошибка! Неверный тип микросхемы: код устройства 0E23, у PIC12F675 - 0FC0.", ""},
      {"read {dir}/back.hex --chip PIC16F84A --port {port}", 1, "код устройства 0E23, у PIC16F84A - 0560.", ""},
      {"read {dir}/back.hex --chip PIC16F877A --port {port}", 0, "Чтение микросхемы - Норма.", ""}}},
    // The factory's calibration word survives programming and erasing; an
    // image with its own word there replaces it only when told to.
    {"TheCalibrationWordIsKept",
     {"--calibration", "3FF=3480"},
     {{"program {dir}/cal-own.hex --chip PIC12F675 --port {port}", 2,
       "Калибровочное слово 0003FF: 3480. Слово образа отличается: 34FF.", "--overwrite-calibration lets"},
      {"verify {dir}/cal-only.hex --chip PIC12F675 --port {port}", 0, "Верификация микросхемы - Норма.", ""},
      {"program {dir}/cal-plain.hex --chip PIC12F675 --port {port}", 0,
       "Калибровочное слово 0003FF: 3480 (перенесено в образ).", ""},
      {"erase --chip PIC12F675 --port {port}", 0, "Чтение калибровочного слова - Норма.", ""},
      {"verify {dir}/cal-only.hex --chip PIC12F675 --port {port}", 0, "Верификация микросхемы - Норма.", ""},
      {"program {dir}/cal-own.hex --chip PIC12F675 --port {port} --overwrite-calibration", 0,
       "заменяется словом образа 34FF", ""},
      {"verify {dir}/cal-own.hex --chip PIC12F675 --port {port}", 0, "Верификация микросхемы - Норма.", ""}},
     calibrationWasBackedUp},
    // The band-gap bits of the configuration word survive programming
    // (the configuration written carries them) and erasing (written back).
    {"TheBandGapBitsAreKept",
     {"--memory", "{dir}/chip.hex", "--calibration", "3FF=3480", "--calibration", "2007=1FFF"},
     {{"program {dir}/cal-plain.hex --chip PIC12F675 --port {port}", 0,
       "Заводские биты слова конфигурации 002007 (маска 3000): 1000 (перенесено в образ).", ""},
      {"erase --chip PIC12F675 --port {port}", 0, "Заводские биты слова конфигурации 002007 (маска 3000): 1000.", ""}},
     factoryWordsKept},
    // Reprogramming with the data area kept: read first, the chip erased and
    // programmed, the words written back and the whole chip verified; an
    // area the chip lacks, or one --areas programs too, is refused before
    // the port opens.
    {"TheDataAreaIsKept",
     {"--memory", "{dir}/chip.hex"},
     {{"program {demo} --chip PIC16F877A --port {port}", 0, "Задание выполнено.", ""},
      {"program {src}/tests/chipdb/gpasm/pic16f877a.hex --chip PIC16F877A --port {port} --keep data", 0,
       "Чтение сохраняемой области - Норма.", ""},
      {"program {demo} --chip PIC18F452 --port {port} --keep id,data --areas p", 2, "",
       "--keep id,data with --areas p: keeping an area erases the chip"},
      {"program {demo} --chip PIC16F877A --port {port} --keep eeprom", 2, "",
       "--keep eeprom: \"eeprom\" is no area to keep (data, id)"}},
     dataAreaKept},
    // A part of a name narrows the list to the groups and chips that hold it.
    {"ChipsNarrowedByAPartOfTheName",
     {},
     {{"chips 877", 0, "PIC16:\n  PIC16F877A\n", "", "PIC12"},
      {"chips f6", 0, "PIC12:\n  PIC12F675\nPIC16:\n  PIC16F628A\n", "", "PIC16F84A"},
      {"chips", 0, "PIC12:\n  PIC12F675\nPIC16:\n  PIC16F84A\n  PIC16F628A\n  PIC16F877A\n", ""},
      {"chips 877 628", 2, "", "takes"}}},
    // The production options: an erase, then the used blocks alone; a
    // check that ends at the first word that differs.
    {"UsedOnlyAndFailFast",
     {},
     {{"program {demo} --chip PIC16F877A --port {port} --used-only", 0, "Пропущено пустых блоков: ", ""},
      {"verify {demo} --chip PIC16F877A --port {port} --fail-fast", 0, "Верификация микросхемы - Норма.", ""},
      {"blank --chip PIC16F877A --port {port} --fail-fast", 1, "Первое расхождение: 000000", ""},
      {"read {dir}/back.hex --chip PIC16F877A --port {port} --fail-fast", 2, "",
       "option --fail-fast is not one of \"read\"", kNoJob}}},
    // Option texts hold spaces and slashes; a bar is in none of them.
    {"InfoSeparatesTheOptionsOfAField",
     {},
     {{"info --chip PIC12F675", 0,
       "FOSC @002007: LP | XT | HS | EC | INTOSC I/O | INTOSC CLKOUT | RC I/O | RC CLKOUT", ""}}},
    // The checksum as the chip maker's tools show it: of a blank chip, of an
    // image (the demo's words summed by hand: DFBF), with its options set.
    {"InfoShowsTheChecksum",
     {},
     {{"info --chip PIC16F877A", 0, "Checksum (blank chip): 0FCF", ""},
      {"info {demo} --chip PIC16F877A", 0, "Checksum: DFBF", ""},
      {"info {demo} --chip PIC16F877A --json", 0, "\"checksum\": \"DFBF\"", ""},
      {"info {demo} --chip PIC16F877A --set CP=Вкл", 0, "Checksum: BFBF (code protection on", ""}}},
};

// A folder of its own with the test images and a fresh devsim on a
// pseudo-terminal inside it; gone again with the object.
class DeviceFolder {
public:
    enum class LineTime { kNone, k19200Baud };

    explicit DeviceFolder(const std::vector<std::string>& devsimArgs, LineTime lineTime = LineTime::kNone) {
        writeChangedImage(dir() / "changed.hex");
        writeBadImage(dir() / "bad.hex");
        writeFarImage(dir() / "far.hex");
        writeEndOnlyImage(dir() / "end-only.hex");
        writeCalibrationImages(dir());
        std::ofstream(dir() / "empty.hex", std::ios::binary);
        fs::create_directory(dir() / "folder.hex");
        ::mkfifo((dir() / "pipe.hex").c_str(), 0600);
        fs::create_symlink(dir() / "made.hex", dir() / "link.hex");
        fs::create_symlink(dir() / "nowhere" / "gone.hex", dir() / "gone.hex");
        std::vector<std::string> args;
        // At the line's own pace for a test that must catch a job half-way.
        if (lineTime == LineTime::kNone) args.push_back("--no-line-time");
        for (const std::string& arg : devsimArgs) args.push_back(expand(arg));
        m_devsim.plug("com1", args);
    }

    bool ready() const { return m_devsim.ready(); }
    const fs::path& dir() const { return m_devsim.dir(); }

    // The shell's words that run the tool in the folder with the starter
    // database.
    std::string shellLine(const std::string& args) const { return cliShellLine(dir(), expand(args)); }

    // Runs the tool in the folder with the starter database; standard input
    // is empty, so nothing can wait for a key.
    CliRun run(const std::string& args) const { return runCli(dir(), expand(args)); }

    // The tool started in the background in the folder, so that a test can
    // signal it half-way.
    BackgroundCli start(const std::string& args) const { return BackgroundCli(dir(), expand(args)); }

private:
    std::string expand(const std::string& text) const {
        return withPlaceholders(text, {{"{port}", (dir() / "com1").string()},
                                       {"{dir}", dir().string()},
                                       {"{demo}", kDemo},
                                       {"{src}", BRISEL_SOURCE_DIR}});
    }

    DevsimFolder m_devsim;
};

class CliTest : public ::testing::TestWithParam<Row> {};

TEST_P(CliTest, Steps) {
    const DeviceFolder folder(GetParam().devsimArgs);
    ASSERT_TRUE(folder.ready());
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(step.args);
        const CliRun result = folder.run(step.args);
        EXPECT_EQ(result.status, step.status) << result.out << result.err;
        if (!step.stdoutHas.empty()) {
            EXPECT_NE(result.out.find(step.stdoutHas), std::string::npos) << result.out;
        }
        if (!step.stderrHas.empty()) {
            EXPECT_NE(result.err.find(step.stderrHas), std::string::npos) << result.err;
        }
        if (!step.stdoutLacks.empty()) {
            EXPECT_EQ(result.out.find(step.stdoutLacks), std::string::npos) << result.out;
        }
    }
    if (GetParam().after != nullptr) GetParam().after(folder.dir());
}

INSTANTIATE_TEST_SUITE_P(Rows, CliTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// --json: one document on standard output, and its lines are exactly the
// report a run without --json prints, colours included; a failed verify
// lists the differing word with both values.
TEST(CliJson, CarriesEveryReportLineAndTheDifferences) {
    const DeviceFolder folder({});
    ASSERT_TRUE(folder.ready());
    ASSERT_EQ(folder.run("program {demo} --chip PIC16F877A --port {port}").status, 0);
    const CliRun plain = folder.run("verify {dir}/changed.hex --chip PIC16F877A --port {port}");
    const CliRun json = folder.run("verify {dir}/changed.hex --chip PIC16F877A --port {port} --json");
    ASSERT_EQ(json.status, 1);

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out;
    const QJsonObject root = document.object();
    EXPECT_EQ(root[QStringLiteral("exitCode")].toInt(), 1);
    EXPECT_EQ(root[QStringLiteral("result")].toString(), QStringLiteral("chip failed"));

    std::vector<std::string> plainLines;
    std::istringstream in(plain.out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("  ", 0) != 0) plainLines.push_back(line);  // the difference list is no report line
    const QJsonArray lines = root[QStringLiteral("lines")].toArray();
    ASSERT_EQ(static_cast<std::size_t>(lines.size()), plainLines.size()) << json.out << plain.out;
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].toObject()[QStringLiteral("text")].toString().toStdString(),
                  plainLines[static_cast<std::size_t>(i)]);
    EXPECT_EQ(lines[2].toObject()[QStringLiteral("colour")].toString(), QStringLiteral("red"));
    EXPECT_EQ(lines[0].toObject()[QStringLiteral("colour")].toString(), QStringLiteral("black"));

    const QJsonArray differences = root[QStringLiteral("differences")].toArray();
    ASSERT_EQ(differences.size(), 1);
    const QJsonObject d = differences[0].toObject();
    EXPECT_EQ(d[QStringLiteral("area")].toString(), QStringLiteral("program"));
    EXPECT_EQ(d[QStringLiteral("address")].toString(), QStringLiteral("000008"));
    EXPECT_NE(d[QStringLiteral("expected")].toString(), d[QStringLiteral("read")].toString());
}

QJsonObject documentOf(const CliRun& run) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out;
    return document.object();
}

// A configuration word that differs in the bits of an option is a verify
// difference of its own, listed like those of the areas.
TEST(CliJson, ListsAConfigurationDifference) {
    const DeviceFolder folder({});
    ASSERT_TRUE(folder.ready());
    ASSERT_EQ(folder.run("program {demo} --chip PIC16F877A --port {port}").status, 0);
    const CliRun json = folder.run("verify {demo} --chip PIC16F877A --port {port} --set fosc=rc --json");
    ASSERT_EQ(json.status, 1) << json.out;
    const QJsonArray differences = documentOf(json)[QStringLiteral("differences")].toArray();
    ASSERT_EQ(differences.size(), 1) << json.out;
    const QJsonObject d = differences[0].toObject();
    EXPECT_EQ(d[QStringLiteral("area")].toString(), QStringLiteral("configuration"));
    EXPECT_EQ(d[QStringLiteral("address")].toString(), QStringLiteral("002007"));
    EXPECT_NE(d[QStringLiteral("expected")].toString(), d[QStringLiteral("read")].toString());
}

// An image used by --force says in the document what is wrong with it, as
// it says on standard error without --json.
TEST(CliJson, CarriesTheWarningOfAForcedImage) {
    const DeviceFolder folder({});
    ASSERT_TRUE(folder.ready());
    const CliRun json =
        folder.run("program {src}/tests/chipdb/gpasm/pic16f877a.hex --chip PIC12F675 --port {port} --force "
                   "--allow-protect --json");
    ASSERT_EQ(json.status, 0) << json.out;
    const QJsonObject root = documentOf(json);
    EXPECT_EQ(root[QStringLiteral("result")].toString(), QStringLiteral("done"));
    bool named = false;
    for (const QJsonValue& warning : root[QStringLiteral("warnings")].toArray())
        named = named || warning.toString().contains(QStringLiteral(
                             "129 words fall outside every area of PIC12/PIC12F675, the first at word address 001FFF"));
    EXPECT_TRUE(named) << json.out;
    EXPECT_TRUE(root[QStringLiteral("errors")].toArray().isEmpty()) << json.out;
}

TEST(CliJson, CarriesTheDeviceVersion) {
    const DeviceFolder folder({});
    ASSERT_TRUE(folder.ready());
    const CliRun json = folder.run("version --port {port} --json");
    ASSERT_EQ(json.status, 0) << json.out;
    const QJsonObject root = documentOf(json);
    EXPECT_EQ(root[QStringLiteral("version")].toString(), QStringLiteral("01/05"));
    EXPECT_EQ(root[QStringLiteral("result")].toString(), QStringLiteral("done"));
}
// A folder the user may not write into is found before the read, not
// after it. Root writes anywhere, so the check cannot fail for root.
TEST(CliReadTarget, AFolderThatTakesNoNewFilesIsRefusedBeforeTheDevice) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
    const DeviceFolder folder({});
    ASSERT_TRUE(folder.ready());
    fs::create_directory(folder.dir() / "locked");
    fs::permissions(folder.dir() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const CliRun run = folder.run("read {dir}/locked/back.hex --chip PIC16F877A --port {port}");
    fs::permissions(folder.dir() / "locked", fs::perms::owner_all);
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_NE(run.err.find("takes no new files"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find(kNoJob), std::string::npos) << run.out;
}

// A save that fails after the whole read (here: every scratch name beside
// the file is taken by a folder, as a full disk would fail it) keeps the
// image read in a file of its own and names it.
TEST(CliReadTarget, AFailedSaveKeepsTheImageReadAndNamesIt) {
    const DeviceFolder folder({});
    ASSERT_TRUE(folder.ready());
    ASSERT_EQ(folder.run("program {demo} --chip PIC16F877A --port {port}").status, 0);
    const fs::path keep = folder.dir() / "keep";
    fs::create_directory(keep);
    for (int n = 0; n < 100; ++n) fs::create_directory(keep / ("back.hex.new" + (n == 0 ? "" : std::to_string(n))));
    const CliRun run = folder.run("read {dir}/keep/back.hex --chip PIC16F877A --port {port}");
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_NE(run.out.find("Чтение микросхемы - Норма."), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("the image read is kept in " + (keep / "back.unsaved.hex").string()), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(keep / "back.hex"));
    const std::string kept = readAll(keep / "back.unsaved.hex");
    // The demo's first word, 2805h, read back in the file's first record.
    EXPECT_EQ(kept.rfind(":100000000528", 0), 0u) << kept.substr(0, 80);
}

// Ctrl+C or a supervisor's SIGTERM half-way through programming, with the
// device at the line's own pace (19200 baud, some ten seconds for the
// PIC16F877A's program area): the job ends as a cancelled job does, the
// device gets its "stop" (and so saves its memory file, which it does on
// "stop" and after an erase alone), and the device takes the next job.
TEST(CliInterrupt, EndsTheJobAsTheOperatorsCancel) {
    const struct {
        const char* name;
        int signal;
        int status;
    } cases[] = {{"sigint", SIGINT, 130}, {"sigterm", SIGTERM, 143}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceFolder folder({"--memory", "{dir}/chip.hex"}, DeviceFolder::LineTime::k19200Baud);
        ASSERT_TRUE(folder.ready());
        BackgroundCli job = folder.start("program {demo} --chip PIC16F877A --port {port}");
        ASSERT_TRUE(job.started());
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        job.signal(c.signal);
        const CliRun stopped = job.finish();
        EXPECT_EQ(stopped.status, c.status) << stopped.out << stopped.err;
        EXPECT_NE(stopped.out.find("Программирование программой области."), std::string::npos) << stopped.out;
        EXPECT_NE(stopped.out.find("Задание прервано пользователем.\n"), std::string::npos) << stopped.out;
        EXPECT_EQ(stopped.out.find("Задание выполнено."), std::string::npos) << stopped.out;
        // Word 0 of the demo, 2805h, low byte first: written, then saved on
        // "stop", which the tool sent without waiting for its answer; the
        // device takes it once it has answered the block before.
        bool saved = false;
        for (int round = 0; round < 100 && !saved; ++round) {
            saved = readAll(folder.dir() / "chip.hex").find(":200000000528") != std::string::npos;
            if (!saved) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(saved);

        const CliRun next = folder.run("erase --chip PIC16F877A --port {port}");
        EXPECT_EQ(next.status, 0) << next.out << next.err;
        EXPECT_NE(next.out.find("Стирание - Норма."), std::string::npos) << next.out;
    }
}

// An interrupt while the upgrade password is typed without echo: the
// terminal gets its echo back before the tool ends as cancelled.
TEST(CliInterrupt, GivesTheTerminalItsEchoBackDuringThePassword) {
    const DeviceFolder folder({});
    ASSERT_TRUE(folder.ready());
    const std::string command = folder.shellLine("upgrade {demo} --force --port {port}");
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    auto echoOn = [terminal] {
        termios settings{};
        return tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
    };
    // The prompt comes first, then the echo goes off; neither takes long.
    std::string shown;
    char buffer[256];
    for (int round = 0; round < 500 && (shown.find("password") == std::string::npos || echoOn()); ++round) {
        pollfd output{terminal, POLLIN, 0};
        if (::poll(&output, 1, 10) > 0) {
            const ssize_t n = ::read(terminal, buffer, sizeof buffer);
            if (n > 0) shown.append(buffer, static_cast<std::size_t>(n));
        }
    }
    EXPECT_NE(shown.find("Level 1 password: "), std::string::npos) << shown;
    EXPECT_FALSE(echoOn());
    kill(pid, SIGINT);
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 130) << raw;
    EXPECT_TRUE(echoOn());
    ::close(terminal);
}
}  // namespace
