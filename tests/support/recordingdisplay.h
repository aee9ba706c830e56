#pragma once
// A job's display and operator without widgets: the display keeps the
// report lines with their colours, the gauge and the buttons' state; the
// operator answers each turn the way a test script says.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ops/jobdisplay.h"
#include "ops/operatorturns.h"
#include "text/cp1251.h"

class RecordingDisplay : public JobDisplay {
public:
    struct Line {
        std::string text;  // UTF-8, for readable expectations
        ReportColour colour;
    };

    void ReportLine(std::string_view text, ReportColour colour) override {
        lines.push_back({cp1251::toUtf8(text), colour});
    }
    void ReplaceReportLine(std::string_view text, ReportColour colour) override {
        if (!lines.empty()) lines.pop_back();
        ReportLine(text, colour);
    }
    void setGauge(int minimum, int maximum, int progress) override {
        gaugeMin = minimum;
        gaugeMax = maximum;
        gaugeProgress = progress;
        if (progress < minimum || progress > maximum) gaugeOutOfRange = true;
    }
    void openDialog(const JobDialogSetup& s) override {
        setup = s;
        lines.clear();
        gaugeProgress = 0;
        open = true;
        ++opened;
    }
    void setStartButton(bool visible, bool enabled) override {
        startVisible = visible;
        startEnabled = enabled;
    }
    void focusCancel() override {}
    void closeDialog() override { open = false; }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Line& l : lines) out.push_back(l.text);
        return out;
    }
    std::vector<std::string> redTexts() const {
        std::vector<std::string> out;
        for (const Line& l : lines)
            if (l.colour == ReportColour::kRed) out.push_back(l.text);
        return out;
    }

    JobDialogSetup setup;
    std::vector<Line> lines;
    int gaugeMin = 0;
    int gaugeMax = 0;
    int gaugeProgress = 0;
    bool gaugeOutOfRange = false;
    bool open = false;
    int opened = 0;
    bool startVisible = false;
    bool startEnabled = false;
};

// The operator of a test: starts (and runs the user job) while presses
// remain, else cancels; sees every end at once. A cancel during a job is the
// test's to raise, together with the link's abort flag, as "Отмена" does.
class ScriptedTurns : public OperatorTurns {
public:
    bool confirmStart() override {
        if (startPresses > 0) {
            --startPresses;
            return true;
        }
        ++cancelPresses;
        return false;
    }
    bool allowProtection(const std::vector<ProtectionChoice>& choices) override {
        protectionAsked.push_back(choices);
        return protectionAllowed;
    }
    bool allowCalibrationOverwrite(std::uint32_t, std::uint16_t chipWord, std::uint16_t imageWord) override {
        calibrationAsked.push_back({chipWord, imageWord});
        return calibrationOverwriteAllowed;
    }
    std::optional<Marks> nextUserRun(const Marks& stored) override {
        if (startPresses <= 0) {
            ++cancelPresses;
            return std::nullopt;
        }
        --startPresses;
        Marks marks = stored;
        if (onUserRun) onUserRun(marks);
        return marks;
    }
    void acknowledgeEnd(int autoCloseMs) override {
        ++ends;
        lastAutoCloseMs = autoCloseMs;
    }
    bool cancelRequested() const override { return cancelled; }
    void clearCancel() override { cancelled = false; }

    int startPresses = 0;
    int cancelPresses = 0;
    int ends = 0;
    int lastAutoCloseMs = -1;
    bool cancelled = false;
    // The answer to a protecting configuration, and what each question named.
    bool protectionAllowed = true;
    std::vector<std::vector<ProtectionChoice>> protectionAsked;
    // The answer when an image's word would replace the chip's calibration
    // word, and each question's chip and image words.
    bool calibrationOverwriteAllowed = false;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> calibrationAsked;
    // The operator changes the boxes before a run of the user job.
    std::function<void(Marks&)> onUserRun;
};
