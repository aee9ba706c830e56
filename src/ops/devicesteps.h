#pragma once
// The steps a job chains on the device: initialisation, programming an area,
// reading / verifying / blank-checking the chip, an additional function, the
// device's firmware upgrade and its version. Each step writes its own report
// lines (black for progress and success, red for failures) and gives a step
// result: 0 success, 1 failure already reported. A step stopped by the user
// ends with 0 and no line; the job sees JobCancelFlag.

#include <cstdint>
#include <string>
#include <string_view>

#include "ops/jobenvironment.h"

enum StepResult : std::uint8_t { kStepOk = 0, kStepFailed = 1 };

// Area kinds of WriteArea.
enum AreaKind : int { kAreaProg = 0, kAreaData = 1, kAreaId = 2, kAreaCfg = 3 };

// Modes of ReadChip.
enum ReadMode : int {
    kReadImage = 0,        // the words read replace the image
    kReadVerify = 1,       // compared with the image, configuration included
    kReadBlank = 2,        // blank check, the words read kept as the reference
    kReadVerifyNoCfg = 3,  // as kReadVerify, the configuration counted equal
    kReadBlankTest = 4,    // blank check that stores nothing
};

struct CommandOutcome {
    std::string error;  // empty on success and on a user abort
    bool userAbort = false;
};

// Where a block read from the chip went.
struct BlockCheck {
    bool inArea = false;
    bool equal = false;
    std::string error;
};

class DeviceSteps {
public:
    DeviceSteps(JobEnvironment& env, JobReport& report, JobGauge& gauge);

    void ReportLine(std::string_view text, ReportColour colour) { m_report.ReportLine(text, colour); }
    void ReplaceReportLine(std::string_view text, ReportColour colour) { m_report.ReplaceReportLine(text, colour); }

    // Sends a command and waits for "YesCommand", resending on "RequestSE"
    // (at most 4 sends). Frames left from earlier exchanges are thrown away
    // first, and a late answer still owed is waited out.
    CommandOutcome CommandExchange(std::string_view mnemonic);

    std::uint8_t InitDevice();
    std::uint8_t WriteArea(int kind);
    std::uint8_t ReadChip(int mode);
    BlockCheck VerifyBlock(std::string_view text, int mode);
    BlockCheck BlankBlock(std::string_view text, int mode);
    std::uint8_t RunFunction(std::string_view title, int number);
    void ReadDeviceVersion();
    std::uint8_t UpgradeDevice();

private:
    struct Answer {
        std::string mnemonic;
        std::string data;
        std::string error;
        bool userAbort = false;
    };
    // One request of a step's loop and its answer, the request sent again
    // on "RequestSE" until the counter passes 3.
    template <typename Send>
    Answer ask(Send send);
    Answer askMnemonic(std::string_view mnemonic);
    // Programming of one area or of the device's firmware.
    struct WriteJob {
        std::string_view title;
        std::string_view done;
        std::string_view command;
        std::uint32_t size;
        int blockWords;
        int format;
        bool upgrade;
    };
    std::uint8_t writeWords(const WriteJob& job, int kind);
    bool nextBlock(int kind, int words, std::string& block, std::string& error);
    void setGauge(int maximum);
    void advanceGauge(std::int64_t by);
    // After an error or a cancel in a data loop: "stop", without waiting.
    void sendStopNoWait();

    JobEnvironment& m_env;
    JobReport& m_report;
    JobGauge& m_gauge;
    std::int64_t m_gaugeMax = 0;
    std::int64_t m_progress = 0;
};
