#pragma once
// The device steps and jobs against the simulated device in this process,
// in simulated time, over the chip's area models; or against a scripted
// device that gives the answers a test lists, one per frame.

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "chipdb/chiprecord.h"
#include "config/configgrid.h"
#include "devicesimulator.h"
#include "fakelineport.h"
#include "image/tmyhexarea.h"
#include "link/devicelink.h"
#include "link/linkframe.h"
#include "ops/devicesteps.h"
#include "recordingdialog.h"
#include "session/staterecord.h"
#include "testchip.h"

class OpsFixture : public ::testing::Test {
protected:
    OpsFixture() {
        pump.onPump = [this](int) { onPump(); };
        pump.onWait = [this] { dialog.operate(); };
        link.setCurrentChip(&chip);
        port.onWrite = [this](std::string_view bytes) { answer(bytes); };
        setChip(midRangeChip(100, 16));
    }

    // devsim's options; the device starts afresh (blank memory).
    void useDevice(const std::vector<std::string>& args = {"--no-line-time"}) {
        std::string error;
        auto options = parseDevSimOptions(args, error);
        ASSERT_TRUE(options) << error;
        device = std::make_unique<DeviceSimulator>(*options);
    }
    // The device answers each frame with the next of these frames (hex;
    // "" for no answer) instead; delays in ms may precede with "+N ".
    void useScript(std::vector<std::string> answers) {
        device.reset();
        script.assign(answers.begin(), answers.end());
    }

    void setChip(const ChipRecord& c) {
        chip = c;
        prog.mySetArea(static_cast<std::int32_t>(chip.ProgStart), static_cast<std::int32_t>(chip.ProgSize), chip.ProgMask);
        data.mySetArea(static_cast<std::int32_t>(chip.DataStart), static_cast<std::int32_t>(chip.DataSize), chip.DataMask);
        id.mySetArea(static_cast<std::int32_t>(chip.IdStart), chip.IdSize, chip.IdMask);
        sign.mySetArea(static_cast<std::int32_t>(chip.SignStart), chip.SignSize, chip.SignMask);
        const std::vector<std::string> noLines;
        cfg.myInit(chip.CfgStart, chip.CfgSize, noLines, chip.CfgMask);
    }

    // Function codes of the frames written, in order.
    std::vector<int> sentCodes() const {
        std::vector<int> codes;
        for (const std::string& frame : port.writes) codes.push_back(static_cast<unsigned char>(frame[2]));
        return codes;
    }

    void answer(std::string_view bytes) {
        if (device) {
            for (const DeviceReply& reply : device->receive(bytes)) {
                if (reply.closeLine) port.setFailReads(true);
                else port.deliver(reply.bytes, (reply.delayUs + 999) / 1000);
            }
            return;
        }
        if (script.empty()) return;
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
            env.flags.JobCancelFlag = 1;
            linkFlags.LinkAbortFlag = 1;
        }
    }

    SimulatedClock clock;
    SimulatedLine port{clock};
    FakePump pump;
    LinkFlags linkFlags;
    DeviceLink link{port, clock, pump, linkFlags};
    std::unique_ptr<DeviceSimulator> device;
    std::deque<std::string> script;

    ChipRecord chip;
    OperatorSettings settings = [] {
        OperatorSettings s;
        s.ShowReport = 1;
        return s;
    }();
    TMyHexArea prog;
    TMyHexArea data;
    TMyHexArea id;
    TMyHexArea sign;
    ConfigGrid cfg;
    JobEnvironment env{chip, settings, {&prog, &data, &id, &sign, &cfg}, link, pump};
    RecordingDialog dialog{env.flags};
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
