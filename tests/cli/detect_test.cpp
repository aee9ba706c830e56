// "detect": the chip in the socket told by its device ID, read with the
// entry of the family named, nothing written.

#include <gtest/gtest.h>

#include <filesystem>

#include "devsimline.h"

TEST(CliDetect, NamesTheChipItsDeviceIdBelongsToAndWritesNothing) {
    Line line({{"--no-line-time", "--device-id", "0E24"}});
    ASSERT_TRUE(line.ready());
    // Any revision of the PIC16F877A, whichever mid-range type was named.
    for (const char* named : {"PIC16F877A", "PIC12F675"}) {
        SCOPED_TRACE(named);
        const CliRun run = line.run(std::string("detect --chip ") + named + " --port " + line.port(1));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("device ID 0E24: PIC16/PIC16F877A"), std::string::npos) << run.out;
    }
    // Nothing was written: the device never saved a memory file.
    EXPECT_FALSE(std::filesystem::exists(line.dir() / "p1.hex"));

    Line empty({{"--no-line-time", "--device-id", "3FFF"}});
    ASSERT_TRUE(empty.ready());
    const CliRun none = empty.run("detect --chip PIC16F877A --json --port " + empty.port(1));
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.out.find("\"deviceId\": \"3FFF\""), std::string::npos) << none.out;
    EXPECT_NE(none.out.find("names no chip of the database"), std::string::npos) << none.out;
}

// The whole library's facts: parts that share an ID are all named, and a
// chip of the imported library read while another type sits in the socket
// ends with the wrong-chip line.
TEST(CliDetect, TheLibraryNamesSharedIdsAndWrongChipsOfEveryFamily) {
    const std::string library = std::string(BRISEL_SOURCE_DIR) + "/data/imported/DataChip.cfg";
    Line pic18({{"--no-line-time", "--device-id", "0427"}});
    ASSERT_TRUE(pic18.ready());
    const CliRun shared = pic18.run("detect --chip PIC18F452 --db " + library + " --port " + pic18.port(1));
    EXPECT_EQ(shared.status, 0) << shared.err;
    EXPECT_NE(shared.out.find("device ID 0427: PIC18/PIC18F452, PIC18/PIC18F4539"), std::string::npos) << shared.out;
    // The job's report names them too, as the window shows it.
    EXPECT_NE(shared.out.find("Код устройства 0427: PIC18/PIC18F452, PIC18/PIC18F4539."), std::string::npos)
        << shared.out;

    Line pic16({{"--no-line-time", "--device-id", "0E24"}});
    ASSERT_TRUE(pic16.ready());
    const CliRun wrong = pic16.run("read chip.hex --chip PIC16F628 --db " + library + " --port " + pic16.port(1));
    EXPECT_EQ(wrong.status, 1) << wrong.err;
    // The line names the chip the code belongs to.
    EXPECT_NE(wrong.out.find("Неверный тип микросхемы: код устройства 0E24, у PIC16F628 - 07C0. Такой код у PIC16F877A."),
              std::string::npos)
        << wrong.out;
}

// --chip auto: the chip --family's device IDs name, picked once the port is
// open and then read, checked or compared as if named; every mistake on
// the command line is found before the port opens (the port named here
// does not exist, so reaching it would fail otherwise).
TEST(CliChipAuto, PicksTheChipTheFamilysIdNamesAndRunsTheJobAsThatChip) {
    Line line({{"--no-line-time", "--device-id", "0E24"}});
    ASSERT_TRUE(line.ready());
    const std::string port = " --port " + line.port(1);
    const CliRun blank = line.run("blank --chip auto --family PIC16 --json" + port);
    EXPECT_EQ(blank.status, 0) << blank.out << blank.err;
    EXPECT_NE(blank.out.find("\"chip\": \"PIC16/PIC16F877A\""), std::string::npos) << blank.out;
    EXPECT_NE(blank.out.find("\"deviceId\": \"0E24\""), std::string::npos) << blank.out;

    ASSERT_EQ(line.run("program " + quoted(kDemo) + " --chip PIC16F877A" + port).status, 0);
    const CliRun verify = line.run("verify " + quoted(kDemo) + " --chip auto --family PIC16" + port);
    EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
    EXPECT_NE(verify.out.find("device ID 0E24: PIC16/PIC16F877A"), std::string::npos) << verify.out;
    EXPECT_NE(verify.out.find("Верификация микросхемы - Норма."), std::string::npos) << verify.out;
    const CliRun read = line.run("read back.hex --chip auto --family PIC16" + port);
    EXPECT_EQ(read.status, 0) << read.out << read.err;
    EXPECT_EQ(line.run("verify back.hex --chip PIC16F877A" + port).status, 0);

    // The ID of a PIC16 names no chip of the PIC12 family.
    const CliRun other = line.run("blank --chip auto --family PIC12" + port);
    EXPECT_EQ(other.status, 1);
    EXPECT_NE(other.err.find("device ID 0E24 names no chip of family PIC12"), std::string::npos) << other.err;

    const struct {
        const char* args;
        const char* message;
    } mistakes[] = {
        {"blank --chip auto", "--chip auto needs --family GROUP, the chip group whose entry reads the device ID "
                              "(PIC12, PIC16, PIC18, Сервис)"},
        {"blank --chip auto --family PIC99", "--family PIC99: no such chip group; give one of PIC12, PIC16"},
        {"blank --chip auto --family Сервис", "--family Сервис: no chip of the group has a device ID"},
        {"erase --chip auto --family PIC16", "option --family is not one of \"erase\""},
        {"erase --chip auto", "--chip auto: \"erase\" needs the chip named"},
        {"verify missing.hex --chip auto --family PIC16", "missing.hex: cannot be opened"},
    };
    for (const auto& m : mistakes) {
        SCOPED_TRACE(m.args);
        const CliRun run = line.run(std::string(m.args) + " --port " + (line.dir() / "no-such-port").string());
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(m.message), std::string::npos) << run.err;
    }
}

TEST(CliChipAuto, AnIdOfSeveralChipsOrOfNoneEndsWithoutAJob) {
    const std::string library = " --db " + std::string(BRISEL_SOURCE_DIR) + "/data/imported/DataChip.cfg";
    Line shared({{"--no-line-time", "--device-id", "0427"}});
    ASSERT_TRUE(shared.ready());
    const CliRun several = shared.run("read chip.hex --chip auto --family PIC18" + library + " --port " + shared.port(1));
    EXPECT_EQ(several.status, 2);
    EXPECT_NE(several.err.find("device ID 0427 names several chips of family PIC18: PIC18/PIC18F452, "
                               "PIC18/PIC18F4539; name one with --chip"),
              std::string::npos)
        << several.err;
    EXPECT_FALSE(std::filesystem::exists(shared.dir() / "chip.hex"));

    Line empty({{"--no-line-time", "--device-id", "3FFF"}});
    ASSERT_TRUE(empty.ready());
    const CliRun none = empty.run("blank --chip auto --family PIC16 --port " + empty.port(1));
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("device ID 3FFF names no chip of family PIC16 (an empty socket reads 0000 or 3FFF)"),
              std::string::npos)
        << none.err;
}
