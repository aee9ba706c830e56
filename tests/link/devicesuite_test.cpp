// The cases of the shared device suite; the lines that run them are
// instantiated elsewhere.

#include "devicesuite.h"

#include "link/linktexts.h"
#include "text/cp1251.h"

namespace {

// Requests go out with hex digits in either case and answers come back in upper case, so "55aa00"
// returns as "55AA00". The mirror answer holds each byte inverted: 1B becomes E4 and 0D becomes
// F2.
TEST_P(DeviceSuite, ChannelTestsAndVersion) {
    start();
    const struct {
        const char* mnemonic;
        const char* data;
        const char* answer;
        const char* answerData;
    } cases[] = {
        {"test", "55aa00", "Test", "55AA00"},
        {"testmir", "55AA00", "TestMir", "AA55FF"},
        // Bytes a terminal might translate or act on pass unchanged.
        {"test", "00FF1B0D0A1113", "Test", "00FF1B0D0A1113"},
        {"testmir", "00FF1B0D0A1113", "TestMir", "FF00E4F2F5EEEC"},
        {"test", "", "Test", ""},
        {"RequestVers", "", "Version", "0105"},
    };
    for (const auto& c : cases) {
        const Reply reply = ask(c.mnemonic, c.data);
        EXPECT_EQ(reply.mnemonic, c.answer) << c.mnemonic;
        EXPECT_EQ(reply.data, c.answerData) << c.mnemonic;
    }
}

TEST_P(DeviceSuite, ProgrammedWordsReadBackMaskedAndTheRestBlank) {
    start();
    // Each block is a six-digit address followed by words of four digits, for consecutive
    // addresses. The first block puts 3FFF, FFFF and 1234 at 0000 to 0002; FFFF reads back as 3FFF
    // because a program word keeps 14 bits. In the second, 1212 at 2101 reads back as 0012, since
    // a data word keeps eight bits.
    program({{"0000003FFFFFFF1234", 2}, {"00210000AB1212", 1}, {"0020070000", 2}});
    const auto [words, blocks, last] = readChip();
    EXPECT_EQ(last.mnemonic, "Stop");
    // 100 program words in blocks of 32, then one block for each small area.
    EXPECT_EQ(blocks, 4 + 1 + 1 + 1 + 1);
    EXPECT_EQ(words.size(), 100u + 16 + 4 + 1 + 1);
    // Untouched words must read as their area's blank value, 3FFF or 00FF. Address 0063 is 99, the
    // last of the 100 program words.
    const std::pair<std::uint32_t, std::uint16_t> expected[] = {
        {0x0000, 0x3FFF}, {0x0001, 0x3FFF}, {0x0002, 0x1234}, {0x0003, 0x3FFF}, {0x0063, 0x3FFF},
        {0x2100, 0x00AB}, {0x2101, 0x0012}, {0x2102, 0x00FF}, {0x2000, 0x3FFF}, {0x2007, 0x0000},
    };
    for (const auto& [address, value] : expected) EXPECT_EQ(words.at(address), value) << address;
}

TEST_P(DeviceSuite, FunctionZeroErasesEveryArea) {
    start();
    // Zeros are written first because a blank word is all ones: without them the checks below
    // would also pass on a device that erases nothing.
    program({{"0000000000", 2}, {"0021000000", 1}});
    EXPECT_EQ(ask("Init").mnemonic, "YesCommand");
    // A function takes two steps: its request is answered by "YesWork", and the "YesPrm" that
    // follows gets "YesCommand" once the work is done.
    EXPECT_EQ(ask("Function0").mnemonic, "YesWork");
    EXPECT_EQ(ask("YesPrm").mnemonic, "YesCommand");
    const auto words = readChip().words;
    EXPECT_EQ(words.at(0x0000), 0x3FFF);
    EXPECT_EQ(words.at(0x2100), 0x00FF);
}

TEST_P(DeviceSuite, StepsOutOfOrderAreRefused) {
    start();
    EXPECT_EQ(ask("Prog").mnemonic, "ErrorF");
    EXPECT_EQ(ask("Function3").mnemonic, "ErrorF");
    EXPECT_EQ(ask("Init").mnemonic, "YesCommand");
    // Init alone opens neither a programming nor a reading job, so a data block without "Prog" and
    // a "RequestData" without "Read" are still refused.
    EXPECT_EQ(sendBlock("0000001234", 2).mnemonic, "ErrorF");
    EXPECT_EQ(ask("RequestData").mnemonic, "ErrorF");
}

TEST_P(DeviceSuite, FrameWithBadChecksumIsAskedAgain) {
    start();
    // Written straight to the port, since ask would build a correct frame. The sum 1B + 00 + 23 is
    // 3E, so the last byte is one too high.
    ASSERT_TRUE(m_line->port().write(hexBytes("1B00233F")));
    EXPECT_EQ(await().mnemonic, "RequestSE");
    EXPECT_EQ(ask("test", "01").mnemonic, "Test");
}

TEST_P(DeviceSuite, FirmwareUpgradeNeedsNoInit) {
    start();
    EXPECT_EQ(ask("UpGrade").mnemonic, "YesCommand");
    // After "YesPrm" the device asks for data, and it answers each block by asking for the next
    // until "Stop" ends the job.
    EXPECT_EQ(ask("YesPrm").mnemonic, "RequestData");
    EXPECT_EQ(sendBlock("000000FFFF0102", 2).mnemonic, "RequestData");
    EXPECT_EQ(ask("Stop").mnemonic, "YesCommand");
}

TEST_P(DeviceSuite, MemorySurvivesARestart) {
    const std::string memory = memoryFile();
    start({"--memory", memory});
    program({{"0000101111222233334444", 2}, {"00210F005A", 1}});
    // The second start names the same memory file, so what was programmed before must come from
    // there. Blank words would show that it was not kept.
    start({"--memory", memory});
    ASSERT_EQ(ask("Init").mnemonic, "YesCommand");
    const auto words = readChip().words;
    EXPECT_EQ(words.at(0x10), 0x1111);
    // The fourth word, 4444, loses its bits above 3FFF and is kept as 0444.
    EXPECT_EQ(words.at(0x13), 0x0444);
    EXPECT_EQ(words.at(0x210F), 0x005A);
    EXPECT_EQ(words.at(0x14), 0x3FFF);
}

// Over a real line the answer wait is cut to this, so that the no-answer
// paths take half a second instead of five; "$late" in a fault's options
// stands for a delay a little longer than the wait in force.
constexpr int kRealTimeAnswerMs = 500;

// The arguments are taken by value, so the caller's list keeps its "$late". Multiplying before
// dividing keeps the fraction in whole numbers: a wait of 500 ms gives a delay of 600.
std::vector<std::string> withLate(std::vector<std::string> args, int answerMs) {
    for (std::string& arg : args)
        if (arg == "$late") arg = std::to_string(answerMs * 6 / 5);
    return args;
}

struct Fault {
    const char* name;
    std::vector<std::string> args;
    bool realTimeCostly;  // run with a shortened wait over a terminal
    // The mnemonic "#" stands for a data block passed to sendBlock instead of a named request.
    std::vector<std::pair<std::string, std::string>> requests;  // mnemonic, data
    // Entry i belongs to request i, so the list must be at least as long as the requests. The
    // mnemonic "!" marks an exchange that ended in a link error, with the error's text as its
    // data.
    std::vector<Reply> replies;                                   // what each request gets
};

const std::string kNoAnswer(linktext::kNoAnswer);
const std::string kChannelFault(linktext::kChannelFault);
const std::string kReceiveUnexpected(linktext::kReceiveUnexpected);

TEST_P(DeviceFaults, Faults) {
    // The replies follow from the options. With "--error-write 5" the block starts at 000000, its
    // word at 000005 is 6666, and the answer names both as "0000056666". With "--error-read 2100"
    // four "Data" answers carry the 100 program words, 32 to a block, and the fifth request
    // reaches 002100 and fails. With "--request-se 2" the second frame is refused, so "02" is sent
    // again as the third and gets its answer.
    const Fault faults[] = {
        {"RequestSE every 2nd frame", {"--request-se", "2"}, false,
         {{"test", "01"}, {"test", "02"}, {"test", "02"}},
         {{"Test", "01"}, {"RequestSE", ""}, {"Test", "02"}}},
        {"programming fails at 000005", {"--error-write", "5"}, false,
         {{"Init", ""}, {"Prog", ""}, {"YesPrm", ""}, {"#", "0000001111222233334444555566667777"}, {"Stop", ""}},
         {{"YesCommand", ""}, {"YesCommand", ""}, {"RequestData", ""}, {"ErrorWrite", "0000056666"}, {"YesCommand", ""}}},
        {"reading fails at 002100", {"--error-read", "2100"}, false,
         {{"Init", ""}, {"Read", ""}, {"RequestData", ""}, {"RequestData", ""}, {"RequestData", ""}, {"RequestData", ""},
          {"RequestData", ""}},
         {{"YesCommand", ""}, {"YesCommand", ""}, {"Data", ""}, {"Data", ""}, {"Data", ""}, {"Data", ""},
          {"ErrorRead", "00210000FF"}}},
        {"chip does not answer", {"--error-chip"}, false,
         {{"Init", ""}, {"Function1", ""}, {"YesPrm", ""}},
         {{"YesCommand", ""}, {"YesWork", ""}, {"ErrorChip", ""}}},
        {"garbage before answers", {"--garbage", "00FF"}, false, {{"test", "AB"}}, {{"Test", "AB"}}},
        {"spoilt checksum", {"--bad-checksum", "2"}, false,
         {{"test", "01"}, {"test", "02"}}, {{"Test", "01"}, {"!", kChannelFault}}},
        {"slow function", {"--function-ms", "300"}, false,
         {{"Init", ""}, {"Function0", ""}, {"YesPrm", ""}}, {{"YesCommand", ""}, {"YesWork", ""}, {"YesCommand", ""}}},
        {"line closes mid-job", {"--close-after", "2"}, false,
         {{"test", "01"}, {"test", "02"}}, {{"Test", "01"}, {"!", kReceiveUnexpected}}},
        {"silent device", {"--silence", "1"}, true, {{"test", "01"}}, {{"!", kNoAnswer}}},
        {"function longer than the wait", {"--function-ms", "$late"}, true,
         {{"Init", ""}, {"Function0", ""}, {"YesPrm", ""}}, {{"YesCommand", ""}, {"YesWork", ""}, {"!", kNoAnswer}}},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Simulated time costs nothing, so the full wait is kept there; it is shortened just for
        // the costly rows on a real-time line.
        const bool shortWait = fault.realTimeCostly && GetParam()->realTime;
        const int answerMs = shortWait ? kRealTimeAnswerMs : DeviceLink::kAnswerTimeoutMs;
        start(withLate(fault.args, answerMs));
        // The link gets the same wait that "$late" was worked out from; with different values the
        // late answer could arrive in time.
        m_link->setAnswerTimeoutMs(answerMs);
        for (std::size_t i = 0; i < fault.requests.size(); ++i) {
            const auto& [mnemonic, data] = fault.requests[i];
            const Reply reply = mnemonic == "#" ? sendBlock(data, 2) : ask(mnemonic, data);
            EXPECT_EQ(reply.mnemonic, fault.replies[i].mnemonic) << i;
            // Data blocks are checked elsewhere; here only their arrival counts.
            if (reply.mnemonic != "Data") {
                EXPECT_EQ(reply.data, fault.replies[i].data) << i;
            }
        }
    }
}

TEST_P(DeviceFaults, LateAnswerIsNotTakenForTheNextRequest) {
    // The device finishes a function after the wait for it has ended; its
    // "YesCommand" comes while the host already asks something else.
    const int answerMs = GetParam()->realTime ? kRealTimeAnswerMs : DeviceLink::kAnswerTimeoutMs;
    start(withLate({"--function-ms", "$late"}, answerMs));
    m_link->setAnswerTimeoutMs(answerMs);
    ASSERT_EQ(ask("Init").mnemonic, "YesCommand");
    ASSERT_EQ(ask("Function0").mnemonic, "YesWork");
    // An ended wait gives its error text as the reply's data. The device still finishes later, so
    // the link counts one answer as owed.
    ASSERT_EQ(ask("YesPrm").data, kNoAnswer);
    EXPECT_EQ(m_link->owedAnswers(), 1);
    bool userAbort = false;
    // This must come before the next request: it settles the owed answer, so that "RequestVers"
    // gets its own "Version" and not the late "YesCommand".
    EXPECT_EQ(m_link->Resynchronise(userAbort), "");
    EXPECT_EQ(ask("RequestVers").mnemonic, "Version");
}

TEST_P(DeviceSuite, GarbageShowsInTheLevel1Line) {
    start({"--garbage", "00FF"});
    m_flags.DebugLevel = 1;
    ASSERT_EQ(ask("stop").mnemonic, "YesCommand");
    ASSERT_EQ(m_log.lines.size(), 2u);
    // The two garbage bytes 00FF stand before the frame 1B 00 32 4D, whose checksum is 1B + 00 +
    // 32. The log is in code page 1251, hence the conversion before comparing with UTF-8 text.
    EXPECT_EQ(cp1251::toUtf8(m_log.lines[1]), "прм: 00FF1B00324D");
}

}  // namespace
