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

    Line pic16({{"--no-line-time", "--device-id", "0E24"}});
    ASSERT_TRUE(pic16.ready());
    const CliRun wrong = pic16.run("read chip.hex --chip PIC16F628 --db " + library + " --port " + pic16.port(1));
    EXPECT_EQ(wrong.status, 1) << wrong.err;
    // The line names the chip the code belongs to.
    EXPECT_NE(wrong.out.find("Неверный тип микросхемы: код устройства 0E24, у PIC16F628 - 07C0. Такой код у PIC16F877A."),
              std::string::npos)
        << wrong.out;
}
