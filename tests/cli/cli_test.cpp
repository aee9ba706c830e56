// brisel18-cli end to end: each row runs the built executable, command after
// command, against a fresh devsim process on a pseudo-terminal, and checks
// the exit status and what the commands print.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "childprocess.h"

namespace fs = std::filesystem;

namespace {
const std::string kDemo = std::string(BRISEL_SOURCE_DIR) + "/data/demo/blink16f877a.hex";
const std::string kDatabase = std::string(BRISEL_SOURCE_DIR) + "/data/DataChip.cfg";

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string quoted(const std::string& arg) {
    std::string out = "'";
    for (const char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// One command of a row. In args, {port} {dir} and {demo} stand for the
// device's link, the row's folder and the demo image.
struct Step {
    std::string args;
    int status;
    std::string stdoutHas;  // empty: not checked
    std::string stderrHas;
};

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
      {"program {demo} --chip PIC16F877A --port {port} --set FOSC=XX", 2, "", "its options are: LP XT HS RC"},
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
};

// A folder of its own with the test images and a fresh devsim on a
// pseudo-terminal inside it; gone again with the object.
class DeviceFolder {
public:
    DeviceFolder(const std::string& name, const std::vector<std::string>& devsimArgs)
        : m_dir(fs::temp_directory_path() / ("brisel-cli-" + std::to_string(::getpid()) + "-" + name)) {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        writeChangedImage(m_dir / "changed.hex");
        writeBadImage(m_dir / "bad.hex");
        writeFarImage(m_dir / "far.hex");
        std::vector<std::string> argv{BRISEL_DEVSIM_PATH, "--link", (m_dir / "com1").string(), "--no-line-time"};
        argv.insert(argv.end(), devsimArgs.begin(), devsimArgs.end());
        m_devsim = std::make_unique<ChildProcess>(argv, ChildProcess::Stream::kStdout);
        m_ready = m_devsim->started() && !m_devsim->lineContaining("").empty();
    }
    ~DeviceFolder() {
        m_devsim.reset();
        fs::remove_all(m_dir);
    }

    bool ready() const { return m_ready; }
    const fs::path& dir() const { return m_dir; }

    // Runs the tool in the folder with the starter database; standard input
    // is empty, so nothing can wait for a key.
    CliRun run(const std::string& args) const {
        const std::string command = "cd " + quoted(m_dir.string()) + " && " + quoted(BRISEL_CLI_PATH) + " " +
                                    expand(args) + " --db " + quoted(kDatabase) + " < /dev/null > out.txt 2> err.txt";
        const int raw = std::system(command.c_str());
        CliRun result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = readAll(m_dir / "out.txt");
        result.err = readAll(m_dir / "err.txt");
        return result;
    }

private:
    std::string expand(std::string text) const {
        const std::pair<std::string, std::string> names[] = {
            {"{port}", (m_dir / "com1").string()}, {"{dir}", m_dir.string()}, {"{demo}", kDemo}};
        for (const auto& [key, value] : names)
            for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
                text.replace(at, key.size(), value);
        return text;
    }

    fs::path m_dir;
    std::unique_ptr<ChildProcess> m_devsim;
    bool m_ready = false;
};

class CliTest : public ::testing::TestWithParam<Row> {};

TEST_P(CliTest, Steps) {
    const DeviceFolder folder(GetParam().name, GetParam().devsimArgs);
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
    }
    if (GetParam().after != nullptr) GetParam().after(folder.dir());
}

INSTANTIATE_TEST_SUITE_P(Rows, CliTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// --json: one document on standard output, and its lines are exactly the
// report a run without --json prints, colours included; a failed verify
// lists the differing word with both values.
TEST(CliJson, CarriesEveryReportLineAndTheDifferences) {
    const DeviceFolder folder("json", {});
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
    const DeviceFolder folder("json-configuration", {});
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

TEST(CliJson, CarriesTheDeviceVersion) {
    const DeviceFolder folder("json-version", {});
    ASSERT_TRUE(folder.ready());
    const CliRun json = folder.run("version --port {port} --json");
    ASSERT_EQ(json.status, 0) << json.out;
    const QJsonObject root = documentOf(json);
    EXPECT_EQ(root[QStringLiteral("version")].toString(), QStringLiteral("01/05"));
    EXPECT_EQ(root[QStringLiteral("result")].toString(), QStringLiteral("done"));
}
}  // namespace
