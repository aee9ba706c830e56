#pragma once
// A job dialog without widgets: it keeps the report lines with their
// colours, the gauge and the buttons' state, and an "operator" that presses
// its buttons whenever a job waits for one, the way a test script says.

#include <array>
#include <string>
#include <vector>

#include "ops/jobenvironment.h"
#include "text/cp1251.h"

class RecordingDialog : public JobDialog {
public:
    struct Line {
        std::string text;  // UTF-8, for readable expectations
        ReportColour colour;
    };

    explicit RecordingDialog(JobFlags& flags) : m_flags(flags) {}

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
        marks = {};
        for (std::size_t i = 0; i < marks.size(); ++i) marks[i] = s.boxes[i].checked;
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
    std::array<bool, JobDialogSetup::kBoxCount> checkMarks() const override { return marks; }
    void closeDialog() override { open = false; }
    void startAutoClose(int ms) override {
        autoCloseMs = ms;
        autoCloseRunning = true;
    }
    void stopAutoClose() override { autoCloseRunning = false; }

    // What the operator does when the job waits for a button (called from
    // the pump): press "Ok"/"Выполнить" while presses remain and the button
    // is there, else "Отмена"; a running auto-close timer fires first.
    void operate() {
        if (autoCloseRunning) {
            m_flags.AutoCloseFlag = 1;
            return;
        }
        if (startVisible && startEnabled && startPresses > 0) {
            --startPresses;
            m_flags.JobStartFlag = 1;
            return;
        }
        m_flags.JobCancelFlag = 1;
        ++cancelPresses;
    }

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
    std::array<bool, JobDialogSetup::kBoxCount> marks{};
    std::vector<Line> lines;
    int gaugeMin = 0;
    int gaugeMax = 0;
    int gaugeProgress = 0;
    bool gaugeOutOfRange = false;
    bool open = false;
    int opened = 0;
    bool startVisible = false;
    bool startEnabled = false;
    int startPresses = 0;
    int cancelPresses = 0;
    int autoCloseMs = 0;
    bool autoCloseRunning = false;

private:
    JobFlags& m_flags;
};
