#pragma once
// What the device steps and the jobs work on, gathered by whoever runs them
// (the main window, the command-line tool, the tests): the current chip, the
// operator's settings, the image of the chip's areas, the link to the device
// and the event pump, plus the small interfaces through which a job shows its
// report, its gauge and its dialog. Nothing here owns what it refers to.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "session/chipimage.h"

struct ChipRecord;
struct OperatorSettings;
class DeviceLink;
class EventPump;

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

// Set by the dialog's buttons and its auto-close timer, cleared by the jobs.
struct JobFlags {
    std::uint8_t JobStartFlag = 0;
    std::uint8_t JobCancelFlag = 0;
    std::uint8_t AutoCloseFlag = 0;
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

// The job dialog as the job runner drives it; the report and the gauge are
// its controls. Waiting for a button is the runner's loop over the pump.
class JobDialog : public JobReport, public JobGauge {
public:
    // Fills the controls, empties the report, gauge 0, shows the dialog and
    // disables its owner.
    virtual void openDialog(const JobDialogSetup& setup) = 0;
    virtual void setStartButton(bool visible, bool enabled) = 0;
    virtual void focusCancel() = 0;
    virtual std::array<bool, JobDialogSetup::kBoxCount> checkMarks() const = 0;
    // Hides the dialog and enables its owner again.
    virtual void closeDialog() = 0;
    // Raises AutoCloseFlag once ms have passed; stopping is harmless when it
    // does not run.
    virtual void startAutoClose(int ms) = 0;
    virtual void stopAutoClose() = 0;
};

struct JobEnvironment {
    ChipRecord& chip;           // CurrentChip
    OperatorSettings& settings;
    ChipImage image;
    DeviceLink& link;
    EventPump& pump;
    JobFlags flags{};
};
