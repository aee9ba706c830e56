#pragma once
// What a job shows while it runs: the report (one line per entry, each in
// its colour), the progress gauge and the dialog's look. The window shows
// them in its job dialog, the command-line tool on the console. What the
// operator answers is the other half, OperatorTurns.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class ReportColour : std::uint8_t { kBlack, kRed };

struct PanelColour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const PanelColour&, const PanelColour&) = default;
};

// The job report: one line per entry, each in its own colour.
class JobReport {
public:
    virtual ~JobReport() = default;
    // Appends text as the new last line and keeps the end in view.
    virtual void ReportLine(std::string_view text, ReportColour colour) = 0;
    // Deletes the last line, if any, then appends as ReportLine does.
    virtual void ReplaceReportLine(std::string_view text, ReportColour colour) = 0;
};

// The progress gauge. The steps keep the progress within the range.
class JobGauge {
public:
    virtual ~JobGauge() = default;
    virtual void setGauge(int minimum, int maximum, int progress) = 0;
};

struct JobCheckBox {
    std::string caption;  // Windows-1251
    bool visible = false;
    bool enabled = false;
    bool checked = false;
};

// How the job dialog looks when a job opens it.
struct JobDialogSetup {
    static constexpr int kBoxCount = 6;
    bool userJob = false;  // the tall form with six boxes and "Выполнить"
    PanelColour colour;
    std::array<JobCheckBox, kBoxCount> boxes;
};

// The job dialog as a job shows itself in it; the report and the gauge are
// its controls. A display without buttons ignores the button calls.
class JobDisplay : public JobReport, public JobGauge {
public:
    // Fills the controls, empties the report, gauge 0, shows the dialog and
    // disables its owner.
    virtual void openDialog(const JobDialogSetup& setup) = 0;
    // The start button ("Ok" / "Выполнить"): shown and usable, shown but
    // greyed out while a run goes on, or hidden.
    virtual void setStartButton(bool visible, bool enabled) = 0;
    virtual void focusCancel() = 0;
    // Hides the dialog and enables its owner again.
    virtual void closeDialog() = 0;
};
