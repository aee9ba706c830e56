// Programs every area of a PIC16F877A image (8192 program words, 256 data
// bytes, 4 identifier words, 1 configuration word) through the "Все" job
// against the devsim program with 19200-baud line emulation, and sets the
// time beside the line time of every byte exchanged (10 bits a byte); the
// same behind devsim's adapter latency timer at 16 ms and at 1 ms. Then
// request/answer round trips per second without emulation, and the demo
// image programmed whole and by its used blocks only (after an erase).

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "chipdb/chipdbconvert.h"
#include "chipdb/chiprecord.h"
#include "deviceline.h"
#include "fakelineport.h"
#include "image/areaimage.h"
#include "image/intelhexfile.h"
#include "link/devicelink.h"
#include "ops/jobrunner.h"
#include "recordingdisplay.h"
#include "session/chipsession.h"
#include "session/imagefiles.h"
#include "session/staterecord.h"
#include "testchip.h"
#include "text/hextext.h"
#include "text/operatormessages.h"

namespace {

class SilentMessages : public OperatorMessages {
public:
    void inform(Title, std::string_view) override {}
    bool confirm(Title, std::string_view) override { return true; }
};

// Counts the bytes that cross the line.
class CountingPort : public SerialPort {
public:
    explicit CountingPort(SerialPort& inner) : m_inner(inner) {}
    bool connected() const override { return m_inner.connected(); }
    bool write(std::string_view bytes) override {
        bytesOut += bytes.size();
        return m_inner.write(bytes);
    }
    ReadResult readByte(char& byte, int timeoutMs) override {
        const ReadResult r = m_inner.readByte(byte, timeoutMs);
        if (r == ReadResult::kByte) ++bytesIn;
        return r;
    }
    std::size_t bytesOut = 0;
    std::size_t bytesIn = 0;

private:
    SerialPort& m_inner;
};

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The "Все" job (or another) of session through devsim started with args:
// its seconds, and the bytes that crossed the line when bytes is given;
// negative when the job failed.
double timedJob(ChipSession& session, const std::vector<std::string>& args, const JobRequest& request,
                std::size_t* bytes = nullptr) {
    auto line = kDevsimPtyLine.make(args);
    if (!line) return -1;
    CountingPort port(line->port());
    FakePump pump;
    LinkFlags flags;
    DeviceLink link(port, line->clock(), pump, flags);
    OperatorSettings settings;  // no question first, no report kept open
    JobEnvironment env{session, settings, link};
    RecordingDisplay display;
    ScriptedTurns turns;
    JobRunner runner(env, display, turns);
    const auto start = std::chrono::steady_clock::now();
    const JobOutcome outcome = runner.runJob(request);
    const double elapsed = seconds(std::chrono::steady_clock::now() - start);
    if (outcome.status != JobStatus::kDone) {
        std::fprintf(stderr, "the job failed: %s\n", display.lines.empty() ? "" : display.lines.back().text.c_str());
        return -1;
    }
    if (bytes != nullptr) *bytes = port.bytesOut + port.bytesIn;
    return elapsed;
}

// The program of the demo image on the starter PIC16F877A, "Все" whole and
// then with only the used blocks: the time of the second over the first.
// Negative when something failed.
double usedOnlyRatio() {
    std::vector<ChipRecord> records;
    if (!readChipRecords(platformFileSystem(), BRISEL_SOURCE_DIR "/data/DataChip.cfg", records).ok()) return -1;
    const auto chip = std::find_if(records.begin(), records.end(),
                                   [](const ChipRecord& r) { return r.ChipName == "PIC16F877A"; });
    ChipSession session;
    if (chip == records.end() || !session.applyChip(*chip).empty()) return -1;
    IntelHexFile codec;
    SilentMessages messages;
    ImageFiles files(session, codec, messages);
    if (!files.LoadHexImage(BRISEL_SOURCE_DIR "/data/demo/blink16f877a.hex").ok) return -1;

    double times[2] = {};
    for (const bool usedOnly : {false, true}) {
        JobRequest request{JobKind::kProgramAll, 0, {}};
        request.usedOnly = usedOnly;
        times[usedOnly ? 1 : 0] = timedJob(session, {}, request);
        if (times[usedOnly ? 1 : 0] < 0) return -1;
    }
    return times[1] / times[0];
}

}  // namespace

int main() {
    ChipSession session;
    if (!session.applyChip(midRangeChip(8192, 256)).empty()) return 1;
    AreaImage& prog = session.area(ChipSession::kProg);
    for (int i = 0; i < 8192; ++i) {
        std::string text, shown;
        AppendHex(text, static_cast<std::uint32_t>((i * 2654435761u) & 0x3FFF), 4);
        prog.editWord(i, text, shown);
    }

    const JobRequest programAll{JobKind::kProgramAll, 0, {}};
    std::size_t bytes = 0;
    const double programming = timedJob(session, {}, programAll, &bytes);
    if (programming < 0) return 1;
    const double lineTime = static_cast<double>(bytes) * 10.0 / 19200.0;
    // The same job behind an adapter that holds each answer for its latency
    // timer: the FTDI default, and the 1 ms the port asks for.
    double withTimer[2] = {};
    const unsigned timersMs[2] = {16, 1};
    for (int i = 0; i < 2; ++i) {
        withTimer[i] = timedJob(session, {"--latency-ms", std::to_string(timersMs[i])}, programAll);
        if (withTimer[i] < 0) return 1;
    }

    // Round trips without line emulation: a "test" frame and its echo.
    double perSecond = 0;
    {
        auto fast = kDevsimPtyLine.make({"--no-line-time"});
        if (fast) {
            FakePump quiet;
            LinkFlags flags;
            DeviceLink fastLink(fast->port(), fast->clock(), quiet, flags);
            const int rounds = 2000;
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < rounds; ++i) {
                fastLink.SendMnemonic("test", "00");
                if (fastLink.AwaitAnswer().mnemonic != "Test") return 1;
            }
            perSecond = rounds / seconds(std::chrono::steady_clock::now() - t0);
        }
    }

    std::printf("bytes exchanged: %zu\n", bytes);
    std::printf("line time at 19200 baud: %.2f s\n", lineTime);
    std::printf("programming time: %.2f s\n", programming);
    std::printf("round trips per second without line emulation: %.0f\n", perSecond);
    for (int i = 0; i < 2; ++i)
        std::printf("programming with a %u ms latency timer / line time: %.2f\n", timersMs[i], withTimer[i] / lineTime);
    std::printf("used-only programming / whole-area programming (demo image): %.3f\n", usedOnlyRatio());
    std::printf("programming time / line time: %.2f\n", programming / lineTime);
    return 0;
}
