// The device steps: their exchanges, report lines, resend and "stop" rules,
// against a scripted device for the protocol's corners and against the
// simulated device for whole round trips through the area models.

#include "opsfixture.h"

#include "link/linkprotocol.h"
#include "text/hextext.h"

namespace {

using Lines = std::vector<std::string>;
constexpr auto kRed = ReportColour::kRed;

class ScriptedSteps : public OpsFixture {};

// One scripted exchange and what must follow from it. A script may hold fewer answers than the
// step sends frames: in "a block's fourth RequestSE" seven frames meet six answers, so the closing
// stop goes unanswered and the report still ends with the block's own error.
struct StepCase {
    const char* name;
    // Returns the step's result for comparison. ReadDeviceVersion gives no result to compare, so
    // its two cases wrap it in a lambda that returns 0.
    std::function<std::uint8_t(DeviceSteps&)> step;
    std::vector<std::string> answers;
    std::uint8_t result;
    Lines lines;                // the whole report, UTF-8
    std::vector<int> codes;     // frames sent, by function code
};

// Covers the resend limit from both sides: a frame answered with RequestSE is sent again up to
// three times, so three requests still lead to success and the fourth ends the step. The limit
// holds for the init command and for a data block alike.
TEST_F(ScriptedSteps, ExchangesAndReports) {
    auto init = [](DeviceSteps& s) { return s.InitDevice(); };
    auto write = [](AreaKind kind) { return [kind](DeviceSteps& s) { return s.WriteArea(kind); }; };
    auto read = [](ReadMode mode) { return [mode](DeviceSteps& s) { return s.ReadChip(mode); }; };
    const std::string initTitle = "Инициализация внешнего устройства.";
    const std::string initDone = "Инициализация внешнего устройства - Норма.";
    const std::string cfgTitle = "Программирование конфигурации.";
    // The digits after function code 41, 000020 and 0000, must come back in the report as
    // 000020/0000. The last byte closes the frame's sum: 1B + 05 + 41 + 20 gives 81, so an edit to
    // any byte needs a new last byte.
    const std::string errorRead = "1B0541000020000081";
    const StepCase cases[] = {
        {"init after three RequestSE", init, {kRequestSE, kRequestSE, kRequestSE, kYesCommand}, 0, {initDone},
         {0x01, 0x01, 0x01, 0x01}},
        {"init after four RequestSE", init, {kRequestSE, kRequestSE, kRequestSE, kRequestSE}, 1,
         {initTitle, "Ошибка! Неисправность канала связи."}, {0x01, 0x01, 0x01, 0x01}},
        {"Stop answers init", init, {kStopFrame}, 1, {initTitle, "Ошибка! Нарушение алгоритма."}, {0x01}},
        {"silent device", init, {}, 1, {initTitle, "Ошибка! Внешнее устройство не отвечает."}, {0x01}},
        {"configuration area, one block resent twice", write(AreaKind::kAreaCfg),
         {kYesCommand, kRequestData, kRequestSE, kRequestSE, kRequestData, kYesCommand}, 0,
         {"Программирование конфигурации - Норма."}, {0x21, 0x30, 0x10, 0x10, 0x10, 0x23}},
        {"a block's fourth RequestSE", write(AreaKind::kAreaCfg),
         {kYesCommand, kRequestData, kRequestSE, kRequestSE, kRequestSE, kRequestSE}, 1,
         {cfgTitle, "Ошибка! Неисправен канал связи."}, {0x21, 0x30, 0x10, 0x10, 0x10, 0x10, 0x23}},
        {"ErrorWrite, then stop exchanged", write(AreaKind::kAreaCfg),
         {kYesCommand, kRequestData, "1B05420010 0000FF71", kYesCommand}, 1,
         {cfgTitle, "Ошибка программирования: 001000/00FF."}, {0x21, 0x30, 0x10, 0x23}},
        {"ErrorF to yesprm: stop not waited for", write(AreaKind::kAreaCfg), {kYesCommand, kErrorF}, 1,
         {cfgTitle, "Ошибка! Нарушение алгоритма."}, {0x21, 0x30, 0x23}},
        {"ErrorRead", read(ReadMode::kReadImage), {kYesCommand, errorRead, kYesCommand}, 1,
         {"Чтение микросхемы.", "Ошибка чтения микросхемы: 000020/0000."}, {0x22, 0x31, 0x23}},
        {"block outside every area", read(ReadMode::kReadVerify), {kYesCommand, "1B061000300001AB121F", kYesCommand}, 1,
         {"Верификация микросхемы.", "Данные не соответствуют типу выбранной м/с."}, {0x22, 0x31, 0x23}},
        {"function 15", [](DeviceSteps& s) { return s.RunFunction("Тест"_w, 15); }, {kYesWork, kYesCommand}, 0,
         {"Тест - Норма."}, {0xAF, 0x30}},
        {"function started with YesCommand", [](DeviceSteps& s) { return s.RunFunction("Тест"_w, 1); },
         {kYesCommand}, 1, {"Тест.", "Ошибка! Нарушение алгоритма."}, {0xA1}},
        {"chip does not answer", [](DeviceSteps& s) { return s.RunFunction("Тест"_w, 0); }, {kYesWork, "1B00435E"}, 1,
         {"Тест.", "Ошибка! Микросхема не отвечает."}, {0xA0, 0x30}},
        {"version 01/05", [](DeviceSteps& s) { s.ReadDeviceVersion(); return std::uint8_t{0}; },
         {"1B0251010574"}, 0, {"Текущая версия ВУ: 01/05"}, {0x50}},
        {"no version", [](DeviceSteps& s) { s.ReadDeviceVersion(); return std::uint8_t{0}; }, {}, 0,
         {"Текущая версия ВУ: ?\?/?\?"}, {0x50}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        port.writes.clear();
        dialog.lines.clear();
        // Each case starts on a quiet line with nothing owed.
        while (port.pending() > 0) link.ReceiveFrame();
        // A case that ended in a timeout leaves an answer owed, and the link would settle that
        // debt before the next case's first command. Handing it one YesCommand for each owed
        // answer keeps the cases independent of their order in the table.
        while (link.owedAnswers() > 0) {
            port.deliver(hexBytes(kYesCommand));
            link.ReceiveFrame();
        }
        // Cleared again just before the step, so that the codes compared below are the step's own,
        // whatever the settling above put on the line.
        port.writes.clear();
        useScript(c.answers);
        EXPECT_EQ(c.step(steps), c.result);
        // Compares the whole report. On success the "Норма" line stands in place of the step's
        // title, hence one expected line; on failure the title stays and the error follows it.
        EXPECT_EQ(dialog.texts(), c.lines) << ::testing::PrintToString(dialog.texts());
        EXPECT_EQ(sentCodes(), c.codes);
        if (c.result != 0) {
            EXPECT_EQ(dialog.lines.back().colour, kRed);
        }
        EXPECT_FALSE(dialog.gaugeOutOfRange);
    }
}

// The values lie just past what the steps accept: function 15 is the last one in the table above
// and goes out as 0xAF, while 16 must be turned down before a frame is built. The caller gets 1
// and no report line to explain it.
TEST_F(ScriptedSteps, UnknownKindsAndModesFailSilently) {
    EXPECT_EQ(steps.WriteArea(static_cast<AreaKind>(4)), 1);
    EXPECT_EQ(steps.ReadChip(static_cast<ReadMode>(8)), 1);
    EXPECT_EQ(steps.RunFunction("x", 16), 1);
    EXPECT_TRUE(dialog.lines.empty());
    EXPECT_TRUE(port.writes.empty());
}

TEST_F(ScriptedSteps, CancelDuringTheDataPhaseSendsStop) {
    // Answers for prog, yesprm and the first block; the second block's
    // answer never comes and the operator cancels meanwhile. On a line whose
    // writes take a moment (the second round) the cancel must not give up
    // the stop as well.
    for (const bool writesWait : {false, true}) {
        SCOPED_TRACE(writesWait);
        // The round has its own clock, port and link, so that slow writes can be switched on
        // without touching the fixture's line. The pump, link flags and dialog stay the fixture's,
        // and through them the cancel reaches this link.
        SimulatedClock clock;
        SimulatedSerialPort line(clock);
        line.setWritesWait(writesWait);
        DeviceLink waitingLink(line, clock, pump, linkFlags);
        JobEnvironment waitingEnv{session, settings, waitingLink};
        DeviceSteps waitingSteps(waitingEnv, dialog, dialog);
        std::deque<std::string> answers{kYesCommand, kRequestData, kRequestData};
        line.onWrite = [&](std::string_view) {
            if (!answers.empty()) line.deliver(hexBytes(answers.front()));
            if (!answers.empty()) answers.pop_front();
        };
        // Runs while the link waits. The fourth write is the second data block, after 0x21, 0x30
        // and the first 0x10. The test on cancelled raises the abort once; raised again on later
        // pumps, it would also break off the exchange of the stop.
        pump.onPump = [&](int) {
            if (line.writes.size() >= 4 && !turns.cancelled) {
                turns.cancelled = true;
                linkFlags.LinkAbortFlag = 1;
            }
        };
        dialog.lines.clear();
        turns.cancelled = false;
        // A cancelled step returns 0, not an error code, and leaves its title without a "Норма"
        // line. A caller therefore has to look at the cancelled flag and cannot take 0 alone for a
        // finished area.
        EXPECT_EQ(waitingSteps.WriteArea(AreaKind::kAreaProg), 0);
        EXPECT_EQ(dialog.texts(), Lines{"Программирование программой области."});
        std::vector<int> codes;
        // The function code is the frame's third byte. The cast matters where char is signed: a
        // code such as 0xA0 would otherwise turn into a negative number.
        for (const std::string& frame : line.writes) codes.push_back(static_cast<unsigned char>(frame[2]));
        EXPECT_EQ(codes, (std::vector<int>{0x21, 0x30, 0x10, 0x10, 0x23}));
        EXPECT_TRUE(turns.cancelled);
    }
}

TEST_F(ScriptedSteps, LateAnswerIsWaitedOutBeforeTheNextCommand) {
    // "yesprm" of a function times out; its "YesCommand" comes a second
    // later, while the next job's first command is already on its way.
    useScript({kYesWork, ""});
    // The function's start is accepted, then nothing answers "yesprm". The step fails, and the
    // link is left knowing that one answer is still owed.
    EXPECT_EQ(steps.RunFunction("Стирание", 0), 1);
    // Then: the late answer and the echo of the marker, init refused.
    port.onWrite = [this](std::string_view bytes) {
        std::uint8_t code = 0;
        std::string data;
        ASSERT_EQ(ParseFrame(bytes, code, data), kFrameValid);
        // Before it sends init, the link sends a marker frame and waits for its echo, which tells
        // it where the old answers end. Both the late YesCommand and the echo are queued here, the
        // echo with the marker's own code and data.
        if (code == linkcode::kTest) {
            port.deliver(hexBytes(kYesCommand), 1000);
            FrameBytes echo;
            BuildFrame(code, data, echo);
            port.deliver(echo, 5);
        } else {
            port.deliver(hexBytes(kErrorF));
        }
    };
    dialog.lines.clear();
    // The result shows which answer init took. Its own is ErrorF, giving 1 and the algorithm
    // error; had the late YesCommand been taken for it, init would have returned 0.
    EXPECT_EQ(steps.InitDevice(), 1);
    EXPECT_EQ(dialog.texts(), (Lines{"Инициализация внешнего устройства.", "Ошибка! Нарушение алгоритма."}));
}

// Whole round trips through the simulated device and the area models.
class DeviceRoundTrips : public OpsFixture {
protected:
    DeviceRoundTrips() { useDevice(); }

    void fillImage() {
        // The factor is odd, so no two words of the area share a value within the 14 bits, and a
        // block stored at the wrong place shows up. Word 0 holds 5, word 1 holds 42, word 40 holds
        // 1485, or 0x05CD.
        for (int i = 0; i < static_cast<int>(chip.ProgSize); ++i) edit(prog, i, (i * 37 + 5) & 0x3FFF);
        for (int i = 0; i < static_cast<int>(chip.DataSize); ++i) edit(data, i, (i * 11) & 0xFF);
        for (int i = 0; i < chip.IdSize; ++i) edit(id, i, 0x100 + i);
        cfg.editWord(0, 0x3F32);
    }
    // Goes through editWord with four hex digits, so 0xFF is entered as "00FF". ASSERT_TRUE leaves
    // this helper alone: after a refused edit the failure is recorded but the calling test runs
    // on.
    static void edit(AreaImage& area, int index, unsigned value) {
        std::string shown;
        std::string text;
        AppendHex(text, value, 4);
        ASSERT_TRUE(area.editWord(index, text, shown));
    }
    // Returns the first result that is not 0 and skips the steps after it. The configuration comes
    // last, in the order the full programming job uses.
    std::uint8_t programAll() {
        std::uint8_t r = steps.InitDevice();
        for (const AreaKind kind : {AreaKind::kAreaProg, AreaKind::kAreaData, AreaKind::kAreaId, AreaKind::kAreaCfg}) {
            if (r == 0) r = steps.WriteArea(kind);
        }
        return r;
    }
};

TEST_F(DeviceRoundTrips, ProgramReadVerifyBlank) {
    fillImage();
    ASSERT_EQ(programAll(), 0) << ::testing::PrintToString(dialog.texts());
    // A copy, because the area is cleared below and then filled again by the read; a pointer into
    // the image would compare the words with themselves.
    const std::vector<std::uint16_t> programmed(prog.image().data(), prog.image().data() + prog.count());
    const std::uint16_t cfgWord = cfg.word(0);

    // Read into cleared areas: the same words come back.
    prog.clearArea();
    data.clearArea();
    cfg.editWord(0, 0x3FFF);
    dialog.lines.clear();
    ASSERT_EQ(steps.InitDevice(), 0);
    ASSERT_EQ(steps.ReadChip(ReadMode::kReadImage), 0);
    EXPECT_EQ(dialog.lines.back().text, "Чтение микросхемы - Норма.");
    // The maximum, 122, is counted in words and not in blocks, and the progress must land on it
    // exactly.
    EXPECT_EQ(dialog.gaugeMax, 100 + 16 + 4 + 1 + 1);
    EXPECT_EQ(dialog.gaugeProgress, dialog.gaugeMax);
    for (int i = 0; i < static_cast<int>(chip.ProgSize); ++i) ASSERT_EQ(prog.image().data()[i], programmed[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(cfg.word(0), cfgWord);

    // Verify equal; then one word changed: every block is read, that word
    // differs from its reference, and the difference line ends the step.
    ASSERT_EQ(steps.ReadChip(ReadMode::kReadVerify), 0);
    EXPECT_EQ(dialog.lines.back().text, "Верификация микросхемы - Норма.");
    edit(prog, 40, 0x0001);
    port.writes.clear();
    EXPECT_EQ(steps.ReadChip(ReadMode::kReadVerify), 1);
    EXPECT_EQ(dialog.lines.back().text, "Данные микросхемы не соответствуют загруженным данным.");
    EXPECT_EQ(dialog.lines.back().colour, kRed);
    // A verify stores the chip's words in the reference and leaves the image alone. Words 40 and
    // 41 travel in the same block of 32, so the equal neighbour shows that the block was stored
    // whole.
    EXPECT_NE(prog.image().data()[40], prog.reference().data()[40]);
    EXPECT_EQ(prog.image().data()[41], prog.reference().data()[41]);
    EXPECT_EQ(sentCodes().back(), 0x31) << "no stop after the device's own Stop";

    // Blank check of a programmed chip fails; after function 0 it passes,
    // and the blank test that stores nothing leaves image and reference alone.
    EXPECT_EQ(steps.ReadChip(ReadMode::kReadBlankTest), 1);
    EXPECT_EQ(dialog.lines.back().text, "Данные микросхемы не соответствуют шаблону чистоты.");
    ASSERT_EQ(steps.RunFunction("Стирание микросхемы", 0), 0);
    // Still 0x05CD from the verify, while the erased chip now holds 0x3FFF there. The two blank
    // modes therefore differ visibly: kReadBlankTest keeps the old reference and kReadBlank
    // replaces it with 0x3FFF.
    const std::uint16_t reference40 = prog.reference().data()[40];
    EXPECT_EQ(steps.ReadChip(ReadMode::kReadBlankTest), 0);
    EXPECT_EQ(prog.reference().data()[40], reference40);
    EXPECT_EQ(steps.ReadChip(ReadMode::kReadBlank), 0);
    EXPECT_EQ(prog.reference().data()[40], 0x3FFF);
    EXPECT_EQ(dialog.lines.back().text, "Проверка микросхемы на чистоту - Норма.");
}

TEST_F(DeviceRoundTrips, BlocksAndFormatsFollowTheMask) {
    // 100 program words of 14 bits: 32, 32, 32, 4 in format 2; a data area
    // of 256 byte-wide words: four blocks of 64 in format 1.
    setChip(midRangeChip(100, 256));
    ASSERT_EQ(steps.InitDevice(), 0);
    for (const auto& [kind, sizes, format] : {std::tuple{AreaKind::kAreaProg, std::vector<int>{32, 32, 32, 4}, 2},
                                              std::tuple{AreaKind::kAreaData, std::vector<int>{64, 64, 64, 64}, 1}}) {
        port.writes.clear();
        ASSERT_EQ(steps.WriteArea(kind), 0);
        std::vector<int> got;
        for (const std::string& frame : port.writes) {
            if (frame[2] != 0x10) continue;
            EXPECT_EQ(frame[6], format);
            // Eight bytes of a block frame are not words. A full block makes 72 bytes in both
            // formats, 32 words of two bytes or 64 of one; the last program block of 4 words makes
            // 16.
            got.push_back((static_cast<int>(frame.size()) - 8) / format);
        }
        EXPECT_EQ(got, sizes);
        EXPECT_EQ(dialog.gaugeProgress, dialog.gaugeMax);
    }
}

TEST_F(DeviceRoundTrips, Pic18AreasOfSixteenBitWords) {
    ChipRecord pic18;
    pic18.ProgType = 0x04;
    pic18.ProgSize = 0x4000;
    pic18.ProgMask = 0xFFFF;
    // The areas are addressed in words, so the byte address is halved: 0xF00000 becomes 0x780000,
    // and the configuration's 0x300000 becomes 0x180000.
    pic18.DataStart = 0xF00000 / 2;
    pic18.DataSize = 128;
    pic18.DataMask = 0xFFFF;
    pic18.CfgStart = 0x300000 / 2;
    pic18.CfgSize = 7;
    pic18.CfgMask = 0xFFFF;
    setChip(pic18);
    // The step of 97 is no multiple of the block size, so the edited words fall at varying places
    // within their blocks. The values use the top two bits, which a 14-bit mask would drop: word
    // 97 holds 0xA061.
    for (int i = 0; i < 0x4000; i += 97) edit(prog, i, 0xA000 + i);
    edit(data, 3, 0x1234);
    cfg.editWord(2, 0x0F1E);
    ASSERT_EQ(programAll(), 0) << ::testing::PrintToString(dialog.texts());
    const std::uint16_t written97 = prog.image().data()[97];
    prog.clearArea();
    data.clearArea();
    cfg.editWord(2, 0xFFFF);
    ASSERT_EQ(steps.ReadChip(ReadMode::kReadImage), 0) << ::testing::PrintToString(dialog.texts());
    EXPECT_EQ(prog.image().data()[97], written97);
    EXPECT_EQ(data.image().data()[3], 0x1234);
    EXPECT_EQ(cfg.word(2), 0x0F1E);
    EXPECT_EQ(steps.ReadChip(ReadMode::kReadVerify), 0);
}

TEST_F(DeviceRoundTrips, FirmwareUpgradeInBlocksOfThirtyTwoWords) {
    // A firmware record of 1000 byte-wide words still goes out two bytes a
    // word: 31 blocks of 32 and one of 8.
    ChipRecord service;
    service.ProgType = ChipRecord::kServiceProgType;
    service.ProgSize = 1000;
    service.ProgMask = 0xFF;
    setChip(service);
    steps.ReadDeviceVersion();
    EXPECT_EQ(dialog.texts(), Lines{"Текущая версия ВУ: 01/05"});
    EXPECT_EQ(dialog.lines.back().colour, kRed);
    port.writes.clear();
    ASSERT_EQ(steps.UpgradeDevice(), 0);
    EXPECT_EQ(dialog.lines.back().text, "Обновление программы внешнего устройства - Норма.");
    int blocks = 0;
    for (const std::string& frame : port.writes) {
        if (frame[2] != 0x10) continue;
        ++blocks;
        EXPECT_EQ(frame[6], 2);
        // 31 blocks of 32 words carry 992 of the 1000, which leaves 8 for the last. The frames are
        // thus 72 bytes long and the final one 24.
        EXPECT_EQ(frame.size(), blocks <= 31 ? 8u + 64 : 8u + 16);
    }
    EXPECT_EQ(blocks, 32);
    EXPECT_EQ(port.device()->firmwareWords(), 1000u);
}

}  // namespace
