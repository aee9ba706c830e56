#pragma once
// The device steps and jobs against the simulated device in this process,
// in simulated time, over a chip session; or against a scripted device that
// gives the answers a test lists, one per frame.

#include <gtest/gtest.h>

#include <deque>

#include "chipdb/chiprecord.h"
#include "config/configgrid.h"
#include "fakelineport.h"
#include "image/areaimage.h"
#include "link/devicelink.h"
#include "link/linkframe.h"
#include "ops/devicesteps.h"
#include "recordingdisplay.h"
#include "session/chipsession.h"
#include "session/staterecord.h"
#include "simulatedserialport.h"
#include "testchip.h"

class OpsFixture : public ::testing::Test {
protected:
    OpsFixture() {
        pump.onPump = [this](int) { onPump(); };
        port.onWrite = [this](std::string_view bytes) { answerFromScript(bytes); };
        setChip(midRangeChip(100, 16));
    }

    // devsim's options; the device starts afresh (blank memory).
    void useDevice(const std::vector<std::string>& args = {"--no-line-time"}) {
        std::string error;
        auto options = parseDevSimOptions(args, error);
        ASSERT_TRUE(options) << error;
        ASSERT_TRUE(port.startDevice(*options, error)) << error;
    }
    // The device answers each frame with the next of these frames (hex;
    // "" for no answer) instead; delays in ms may precede with "+N ".
    void useScript(std::vector<std::string> answers) {
        port.stopDevice();
        script.assign(answers.begin(), answers.end());
    }

    // The chip becomes the session's; change `chip` and call this again to
    // change the current chip.
    void setChip(const ChipRecord& c) {
        chip = c;
        ASSERT_TRUE(session.applyChip(chip).empty());
    }

    // Function codes of the frames written, in order.
    std::vector<int> sentCodes() const {
        std::vector<int> codes;
        for (const std::string& frame : port.writes) codes.push_back(static_cast<unsigned char>(frame[2]));
        return codes;
    }

    void answerFromScript(std::string_view) {
        if (port.device() != nullptr || script.empty()) return;
        std::string next = script.front();
        script.pop_front();
        std::int64_t delay = 0;
        if (next.starts_with('+')) {
            const auto space = next.find(' ');
            delay = std::stoll(next.substr(1, space - 1));
            next = next.substr(space + 1);
        }
        if (!next.empty()) port.deliver(hexBytes(next), delay);
    }

    // The interface's turn during an exchange: a cancel click at a chosen
    // moment.
    void onPump() {
        if (cancelAfterWrites >= 0 && static_cast<int>(port.writes.size()) >= cancelAfterWrites) {
            cancelAfterWrites = -1;
            turns.cancelled = true;
            linkFlags.LinkAbortFlag = 1;
        }
    }

    SimulatedClock clock;
    SimulatedSerialPort port{clock};
    FakePump pump;
    LinkFlags linkFlags;
    DeviceLink link{port, clock, pump, linkFlags};
    std::deque<std::string> script;

    ChipRecord chip;
    OperatorSettings settings = [] {
        OperatorSettings s;
        s.ShowReport = 1;
        return s;
    }();
    ChipSession session;
    AreaImage& prog = session.area(ChipSession::kProg);
    AreaImage& data = session.area(ChipSession::kData);
    AreaImage& id = session.area(ChipSession::kId);
    AreaImage& sign = session.area(ChipSession::kSign);
    ConfigGrid& cfg = session.config();
    JobEnvironment env{session, settings, link};
    RecordingDisplay dialog;
    ScriptedTurns turns;
    DeviceSteps steps{env, dialog, dialog};
    // Cancel once this many frames have been written (-1: never).
    int cancelAfterWrites = -1;
};

// Frames of the scripted device.
inline const std::string kYesCommand = "1B00324D";
inline const std::string kRequestData = "1B00314C";
inline const std::string kRequestSE = "1B00344F";
inline const std::string kYesWork = "1B00334E";
inline const std::string kStopFrame = "1B00233E";
inline const std::string kErrorF = "1B00405B";
