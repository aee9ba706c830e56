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
