// A production line run by brisel18-cli against several devsim programmers
// at once: ports in parallel, one of them lost half-way, numbered units and
// their log.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "devsimline.h"

namespace {
TEST(ProductionLine, APortLostHalfWayFailsAloneAndTheBlocksStayApart) {
    // The third programmer runs at the line's pace, so it is caught mid-job.
    Line line({{"--no-line-time"}, {"--no-line-time"}, {}, {"--no-line-time"}});
    ASSERT_TRUE(line.ready());
    std::thread unplug([&] {
        ::usleep(1'500'000);
        line.unplug(3);
    });
    const CliRun run = line.run("program " + quoted(kDemo) + " --chip PIC16F877A --port " + line.port(1) + "," +
                                line.port(2) + "," + line.port(3) + "," + line.port(4));
    unplug.join();
    EXPECT_EQ(run.status, 3) << run.out << run.err;

    // Every report line is headed by its port, and a port's lines come in
    // one block.
    std::vector<std::string> order;
    for (const std::string& text : lines(run.out)) {
        if (text == "Summary:") break;
        const std::string port = text.substr(0, text.find(": "));
        ASSERT_NE(port, text) << text;
        if (order.empty() || order.back() != port) order.push_back(port);
    }
    EXPECT_EQ(order.size(), 4u) << run.out;
    EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), 4u) << run.out;
    EXPECT_NE(run.out.find(line.port(3) + ": Задание прервано."), std::string::npos) << run.out;
    for (int n : {1, 2, 4}) {
        EXPECT_NE(run.out.find(line.port(n) + ": Задание выполнено."), std::string::npos) << run.out;
        EXPECT_EQ(line.word(n, 0), 0x2805u);
    }
    std::map<std::string, std::string> summary;
    const std::vector<std::string> all = lines(run.out);
    for (auto it = std::find(all.begin(), all.end(), "Summary:"); it != all.end(); ++it)
        if (const auto at = it->find(line.dir().string()); at != std::string::npos) {
            const std::string rest = it->substr(at);
            summary[rest.substr(0, rest.find(' '))] = rest.substr(rest.find_first_not_of(' ', rest.find(' ')));
        }
    EXPECT_EQ(summary, (std::map<std::string, std::string>{{line.port(1), "pass"},
                                                           {line.port(2), "pass"},
                                                           {line.port(3), "FAIL (port or link)"},
                                                           {line.port(4), "pass"}}));
}

// Units numbered from 1000 (03E8h) as four RETLWs at 7F0h; the second
// unit's chip holds a weak word, so its verify fails and its number goes to
// the third.
TEST(ProductionLine, AFailedUnitsNumberGoesToTheNextAndTheLogTellsEachUnit) {
    Line line({{"--no-line-time", "--weak-write", "0:2"}});
    ASSERT_TRUE(line.ready());
    const CliRun run = line.run("program " + quoted(kDemo) + " --chip PIC16F877A --port " + line.port(1) +
                                    " --loop --serial 1000 --serial-at 7F0h --serial-file serial.txt --log units.csv",
                                "\n\nq\n");
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("chip 1: pass, serial 1000"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("chip 2: FAIL, serial 1001"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("chip 3: pass, serial 1001"), std::string::npos) << run.out;
    EXPECT_EQ(readAll(line.dir() / "serial.txt"), "1002\n");
    const unsigned retlw1001[] = {0x3400, 0x3400, 0x3403, 0x34E9};
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(line.word(1, 0x7F0 + i), retlw1001[i]);

    const std::vector<std::string> log = lines(readAll(line.dir() / "units.csv"));
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(csvFields(log[0]).size(), 11u);
    const std::string digest = sha256sum(kDemo);
    ASSERT_EQ(digest.size(), 64u);
    // The checksum is the image's as each unit got it: the demo's DFBF with
    // four blank words replaced by the RETLWs of its number.
    const struct {
        const char* serial;
        const char* result;
        const char* checksum;
    } units[] = {{"1000", "pass", "B0AE"}, {"1001", "fail", "B0AF"}, {"1001", "pass", "B0AF"}};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::vector<std::string> fields = csvFields(log[i + 1]);
        ASSERT_EQ(fields.size(), 11u) << log[i + 1];
        EXPECT_EQ(fields[9].size(), 64u);
        EXPECT_EQ(fields[10], units[i].checksum);
        EXPECT_EQ(fields[1], line.port(1));
        EXPECT_EQ(fields[2], "PIC16/PIC16F877A");
        EXPECT_EQ(fields[3], digest);
        EXPECT_EQ(fields[4], units[i].serial);
        EXPECT_EQ(fields[5], units[i].result);
    }
    EXPECT_EQ(csvFields(log[2])[7], "Верификация микросхемы.");
    // The words programmed carry each unit's own number; the file is one.
    EXPECT_NE(csvFields(log[1])[9], csvFields(log[2])[9]);
    EXPECT_EQ(csvFields(log[2])[9], csvFields(log[3])[9]);
}

TEST(ProductionLine, PortsInParallelNeverShareANumber) {
    Line line({{"--no-line-time"}, {"--no-line-time"}});
    ASSERT_TRUE(line.ready());
    const CliRun run = line.run("program " + quoted(kDemo) + " --chip PIC16F877A --port " + line.port(1) + "," +
                                line.port(2) + " --used-only --serial 41h --serial-at 2110h --serial-format raw " +
                                "--serial-words 2 --serial-file serial.txt");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // Raw words of the data area, eight bits each, low first: 65 and 66.
    const std::set<unsigned> numbers{*line.word(1, 0x2110) | *line.word(1, 0x2111) << 8,
                                     *line.word(2, 0x2110) | *line.word(2, 0x2111) << 8};
    EXPECT_EQ(numbers, (std::set<unsigned>{65, 66}));
    EXPECT_EQ(readAll(line.dir() / "serial.txt"), "67\n");
}

TEST(ProductionLine, UsageErrorsAreFoundBeforeAnyPortOpens) {
    Line line({});
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"--port /nowhere/a,/nowhere/a", "is named twice"},
        {"--port /nowhere/a, --serial 1", "an empty port name"},
        {"--port /nowhere/a --serial 1", "--serial-at ADDR is needed"},
        {"--port /nowhere/a --serial 1 --serial-at 3000h", "neither the program nor the data area"},
        {"--port /nowhere/a --serial 70000 --serial-at 10 --serial-words 2", "larger than 2 words can hold"},
        {"--port /nowhere/a --serial-at 10", "go with --serial START or --serial-file FILE"},
        {"--port /nowhere/a --serial 1 --serial-at 10 --serial-format bcd", "give retlw or raw"},
        {"--port /nowhere/a --log /nowhere/units.csv", "the production log /nowhere/units.csv cannot be opened"},
        {"--port /nowhere/a --used-only --areas p", "leave out --areas"},
    };
    for (const auto& c : cases) {
        const CliRun run = line.run("program " + quoted(kDemo) + " --chip PIC16F877A " + c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << "\n" << run.err;
    }
    const CliRun version = line.run("version --port /nowhere/a,/nowhere/b");
    EXPECT_EQ(version.status, 2);
    EXPECT_NE(version.err.find("\"version\" runs on one port only"), std::string::npos) << version.err;
}
}  // namespace
