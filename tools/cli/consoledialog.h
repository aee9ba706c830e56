#pragma once
// The job dialog of the command line: the report goes to the console as the
// job settles each line (a step's title is printed once its " - Норма." or
// its error has replaced or followed it), the gauge becomes a progress bar
// on standard error when that is a terminal, and the buttons are answered
// by UnattendedOperator.

#include <string>
#include <vector>

#include "ops/jobenvironment.h"

class ConsoleOutput;

class ConsoleDialog : public JobDialog {
public:
    struct Line {
        std::string text;  // Windows-1251
        ReportColour colour;
    };

    // progressBar: draw the gauge on standard error.
    ConsoleDialog(ConsoleOutput& output, bool progressBar);
    ~ConsoleDialog() override;

    void ReportLine(std::string_view text, ReportColour colour) override;
    void ReplaceReportLine(std::string_view text, ReportColour colour) override;
    void setGauge(int minimum, int maximum, int progress) override;

    void openDialog(const JobDialogSetup& setup) override;
    void setStartButton(bool visible, bool enabled) override;
    void focusCancel() override {}
    std::array<bool, JobDialogSetup::kBoxCount> checkMarks() const override { return m_marks; }
    void closeDialog() override;
    void startAutoClose(int ms) override;
    void stopAutoClose() override { m_autoClose = false; }

    // The state the operator stand-in answers by.
    bool startOffered() const { return m_startOffered; }
    bool autoCloseRunning() const { return m_autoClose; }
    bool isOpen() const { return m_open; }
    // How often the dialog has been opened.
    int openings() const { return m_openings; }
    // The report of the last job opened, as it stands.
    const std::vector<Line>& lines() const { return m_lines; }

    // Erases the progress bar so that a line can be written.
    void clearBar();

private:
    void printSettled();
    void drawBar();

    ConsoleOutput& m_output;
    bool m_progressBar;
    bool m_open = false;
    int m_openings = 0;
    bool m_startOffered = false;
    bool m_autoClose = false;
    std::array<bool, JobDialogSetup::kBoxCount> m_marks{};
    std::vector<Line> m_lines;
    std::size_t m_printed = 0;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_progress = 0;
    bool m_barShown = false;
    int m_lastPercent = -1;
};
