#pragma once
// The job display of the command line. The report goes to the console as
// the job settles each line: only the last line can still be replaced, so a
// step's title is printed once its " - Норма." or its error has replaced or
// followed it, and whatever is left when the display closes. The gauge
// becomes a progress bar on standard error when that is a terminal, headed
// by the line still in the making. There are no buttons to show.

#include <optional>
#include <string>

#include "ops/jobdisplay.h"

class ConsoleOutput;

class ConsoleDisplay final : public JobDisplay {
public:
    // progressBar: draw the gauge on standard error. The output outlives
    // the display.
    ConsoleDisplay(ConsoleOutput& output, bool progressBar);
    ~ConsoleDisplay() override;
    ConsoleDisplay(const ConsoleDisplay&) = delete;
    ConsoleDisplay& operator=(const ConsoleDisplay&) = delete;

    void ReportLine(std::string_view text, ReportColour colour) override;
    void ReplaceReportLine(std::string_view text, ReportColour colour) override;
    void setGauge(int minimum, int maximum, int progress) override;

    void openDialog(const JobDialogSetup& setup) override;
    void setStartButton(bool visible, bool enabled) override;
    void focusCancel() override {}
    void closeDialog() override;

private:
    struct Line {
        std::string text;  // Windows-1251
        ReportColour colour;
    };

    void drawBar();
    // Erases the progress bar so that a line can be written.
    void clearBar();

    ConsoleOutput& m_output;
    bool m_progressBar;
    bool m_open = false;
    // The last line, not printed while it may yet be replaced.
    std::optional<Line> m_pending;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_progress = 0;
    // What the bar on the screen shows, so that it is drawn only anew.
    bool m_barShown = false;
    int m_barPercent = -1;
    std::string m_barTitle;
};
