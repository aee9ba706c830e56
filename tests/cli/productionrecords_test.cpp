// The records of a production line tried as a line meets them: a kill
// at the worst moment, a second station on the same files, a disk that
// fills up half-way, Enters that come all at once, and the mistakes that
// would put one number on two chips, all against devsim programmers.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "devsimline.h"

namespace {
const std::string kProgram = "program " + quoted(kDemo) + " --chip PIC16F877A";

// Every line of a CSV file has the header's number of fields.
void expectWholeLines(const fs::path& csv) {
    const std::vector<std::string> all = lines(readAll(csv));
    ASSERT_FALSE(all.empty());
    for (const std::string& line : all) EXPECT_EQ(csvFields(line).size(), csvFields(all[0]).size()) << line;
}

// A tmpfs of 64 KiB in folder, for a disk that fills up; unmounted at the end.
class SmallDisk {
public:
    explicit SmallDisk(fs::path folder) : m_folder(std::move(folder)) {
        fs::create_directories(m_folder);
        m_mounted = ::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!m_mounted) m_error = std::strerror(errno);
    }
    ~SmallDisk() {
        if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    const std::string& error() const { return m_error; }
    std::string file(const std::string& name) const { return (m_folder / name).string(); }

    // Takes every byte left.
    void fill() {
        const int fd = ::open(file("filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const std::string chunk(512, 'f');
        while (::write(fd, chunk.data(), chunk.size()) > 0) {
        }
        ::close(fd);
    }
    void free() { fs::remove(file("filler")); }

private:
    fs::path m_folder;
    bool m_mounted = false;
    std::string m_error;
};

// The worst moment: the unit's chip holds its number and is verified, and
// the program is killed before it says "pass". The number is used up, the
// journal names it, and the next chip gets the next number. While the line
// ran, its counter file and log were its own.
TEST(ProductionRecords, AUnitKilledAfterItsVerifyLeavesItsNumberUsedAndNamed) {
    Line line({{"--no-line-time", "--hang-at-read-end", "1"}, {"--no-line-time"}});
    ASSERT_TRUE(line.ready());
    const std::string numbered = " --serial 1000 --serial-at 7F0h --serial-file serial.txt --log units.csv";
    BackgroundCli first = line.start(kProgram + " --port " + line.port(1) + numbered);
    ASSERT_TRUE(line.devsimSays(1, "hanging at the end of read 1"));

    for (const char* files : {" --serial-file serial.txt --serial-at 7F0h", " --log units.csv"}) {
        SCOPED_TRACE(files);
        const CliRun second = line.run(kProgram + " --port /nowhere/tty" + files);
        EXPECT_EQ(second.status, 2) << second.err;
        EXPECT_NE(second.err.find("in use by process " + std::to_string(first.pid()) + " (brisel18-cli)"),
                  std::string::npos)
            << second.err;
    }

    first.signal(SIGKILL);
    const CliRun killed = first.finish();
    EXPECT_EQ(killed.out.find("pass"), std::string::npos) << killed.out;
    EXPECT_EQ(serialOnChip(line, 1), 1000u);

    const CliRun next = line.run(kProgram + " --port " + line.port(2) + numbered);
    EXPECT_EQ(next.status, 0) << next.out << next.err;
    EXPECT_NE(next.out.find("chip 1: pass, serial 1001"), std::string::npos) << next.out;
    EXPECT_EQ(serialOnChip(line, 2), 1001u);

    const CliRun account = line.run("serials serial.txt");
    EXPECT_EQ(account.status, 0) << account.err;
    EXPECT_NE(account.out.find("the next number is 1002"), std::string::npos) << account.out;
    EXPECT_NE(account.out.find("passed: 1"), std::string::npos) << account.out;
    EXPECT_NE(account.out.find("  1000  taken "), std::string::npos) << account.out;
    EXPECT_NE(account.out.find(" on " + line.port(1)), std::string::npos) << account.out;
    const std::vector<std::string> log = lines(readAll(line.dir() / "units.csv"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(csvFields(log[1])[4], "1001");
    expectWholeLines(line.dir() / "units.csv");
}

// Enters sent together (a pipe, a scanner) start as many units; the q
// behind them ends the line.
TEST(ProductionRecords, TheLoopTakesEveryEnterOfOneRead) {
    Line line({{"--no-line-time"}});
    ASSERT_TRUE(line.ready());
    BackgroundCli run = line.start(kProgram + " --port " + line.port(1) + " --loop");
    ASSERT_TRUE(run.type("\n\nq\n"));
    const CliRun done = run.finish();
    EXPECT_EQ(done.status, 0) << done.out << done.err;
    for (const char* unit : {"chip 1: pass", "chip 2: pass", "chip 3: pass", "Passed: 3, failed: 0"})
        EXPECT_NE(done.out.find(unit), std::string::npos) << unit << "\n" << done.out;
}

// A disk that fills up: a line that cannot write its files does not start;
// one that runs out of room mid-unit still records that unit (its room was
// set aside first) and stops before the next chip. No number ends up on two
// chips, and no line of the log is torn.
TEST(ProductionRecords, AFullDiskStopsTheLineBeforeAChipWithoutARecord) {
    Line line({{"--no-line-time", "--hang-at-read-end", "1"}, {"--no-line-time"}, {"--no-line-time"}});
    ASSERT_TRUE(line.ready());
    SmallDisk disk(line.dir() / "disk");
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (" << disk.error() << ")";
    const std::string numbered = " --serial 1000 --serial-at 7F0h --serial-file " + disk.file("serial.txt") +
                                 " --log " + disk.file("units.csv");

    disk.fill();
    const CliRun refused = line.run(kProgram + " --port " + line.port(3) + numbered);
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_NE(refused.err.find("cannot be written"), std::string::npos) << refused.err;
    EXPECT_EQ(line.word(3, 0x7F0), std::nullopt);
    disk.free();

    BackgroundCli first = line.start(kProgram + " --port " + line.port(1) + numbered + " --loop");
    ASSERT_TRUE(line.devsimSays(1, "hanging at the end of read 1"));
    disk.fill();
    line.unplug(1);  // the verify fails at once
    const CliRun stopped = first.finish();
    EXPECT_EQ(stopped.status, 2) << stopped.out << stopped.err;
    EXPECT_NE(stopped.out.find("chip 1: FAIL, serial 1000"), std::string::npos) << stopped.out;
    EXPECT_NE(stopped.err.find("the line stops here"), std::string::npos) << stopped.err;
    EXPECT_EQ(stopped.out.find("chip 2"), std::string::npos) << stopped.out;
    disk.free();

    const CliRun next = line.run(kProgram + " --port " + line.port(2) + numbered);
    EXPECT_EQ(next.status, 0) << next.out << next.err;
    EXPECT_EQ(serialOnChip(line, 1), 1000u);
    EXPECT_EQ(serialOnChip(line, 2), 1001u);
    const std::vector<std::string> log = lines(readAll(disk.file("units.csv")));
    ASSERT_EQ(log.size(), 3u) << readAll(disk.file("units.csv"));
    EXPECT_EQ(csvFields(log[1])[4] + csvFields(log[1])[5], "1000fail");
    EXPECT_EQ(csvFields(log[2])[4] + csvFields(log[2])[5], "1001pass");
    expectWholeLines(disk.file("units.csv"));
    EXPECT_FALSE(fs::exists(disk.file("units.csv.torn")));
}

// What would put one number on two chips, or a line on two programmers,
// is a usage error before any port opens.
TEST(ProductionRecords, MistakesThatWouldShareANumberAreUsageErrors) {
    Line line({{"--no-line-time"}});
    ASSERT_TRUE(line.ready());
    fs::create_symlink(line.port(1), line.dir() / "alias");
    const struct {
        std::string args;
        const char* says;
    } cases[] = {
        {"--port " + line.port(1) + "," + (line.dir() / "alias").string(), "are one device"},
        {"--port " + line.port(1) + " --serial 1 --serial-at 0", "the image holds its own word 2805 at 000000h"},
        {"--port " + line.port(1) + " --serial 1 --serial-at 7F0h --serial-file same.csv --log same.csv",
         "name the same file"},
        {"--port " + line.port(1) + " --serial 1 --serial-at 7F0h --serial-file s.txt --log s.txt.journal",
         "is the journal of --serial-file s.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun run = line.run(kProgram + " " + c.args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    EXPECT_EQ(line.word(1, 0), std::nullopt);  // no chip was touched

    // A number over the image's own word, when the operator means it.
    const CliRun forced = line.run(kProgram + " --port " + line.port(1) + " --serial 1 --serial-at 0 --force");
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(forced.err.find("warning: --serial-at 0: the image holds its own word 2805"), std::string::npos)
        << forced.err;
    EXPECT_EQ(line.word(1, 0), 0x3400u);
}
}  // namespace
