#pragma once
// The steps a job chains on the device: initialisation, programming an area,
// reading / verifying / blank-checking the chip, an additional function, the
// device's firmware upgrade and its version. Each step writes its own report
// lines (black for progress and success, red for failures) and gives a step
// result: 0 success, 1 failure already reported. A step stopped by the user
// ends with 0 and no line; the job sees the operator's cancel. What the
// steps found (which step failed and how, what a verify found different) is
// kept for the job's outcome; the words read are judged by VerifyFindings,
// the steps only exchange the frames and report.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/jobdisplay.h"
#include "ops/jobenvironment.h"
#include "ops/joboutcome.h"
#include "ops/opstexts.h"
#include "ops/readmode.h"
#include "ops/verifyfindings.h"
#include "text/hextext.h"

class ConfigGrid;
class AreaImage;

enum StepResult : std::uint8_t { kStepOk = 0, kStepFailed = 1 };

// Area kinds of WriteArea, in the order a whole chip is programmed.
enum class AreaKind { kAreaProg, kAreaData, kAreaId, kAreaCfg };

struct CommandOutcome {
    std::string error;  // empty on success and on a user abort
    // The error is the port's or the line's, not the device's.
    bool lineFault = false;
    bool userAbort = false;
};

class DeviceSteps {
public:
    DeviceSteps(JobEnvironment& env, JobReport& report, JobGauge& gauge);

    void ReportLine(std::string_view text, ReportColour colour) { m_report.ReportLine(text, colour); }
    void ReplaceReportLine(std::string_view text, ReportColour colour) { m_report.ReplaceReportLine(text, colour); }

    // Sends a command and waits for "YesCommand", resending on "RequestSE"
    // (at most 4 sends). Frames left from earlier exchanges are thrown away
    // first, and a late answer still owed is waited out.
    CommandOutcome CommandExchange(std::string_view mnemonic, std::string_view dataHex = {});

    std::uint8_t InitDevice();
    // With usedOnly (after an erase), an area goes out only up to its last
    // block that holds a word other than blank; the blocks before it go
    // whole, each at the next address as always. The configuration always
    // goes whole.
    std::uint8_t WriteArea(AreaKind kind, bool usedOnly = false);
    // Writes words of its own (word address -> word) into an area of kind,
    // not the image's: the area from its start to the end of the last block
    // that holds one of them (the configuration whole), every other word
    // blank. The image, its reference and the configuration the operator
    // sees stay as they are. For the factory's words a job gives back to
    // the chip after an erase; addresses outside the area are refused.
    std::uint8_t WriteOwnWords(AreaKind kind, const std::map<std::uint32_t, std::uint16_t>& words);
    // With failFast, a verify or blank check ends at the first block that
    // differs: the device gets "stop" and the report names the first word.
    std::uint8_t ReadChip(ReadMode mode, bool failFast = false);
    // A whole read that keeps only the word at address (nullopt when no block
    // held it), the image and the references untouched.
    std::uint8_t ReadWord(std::uint32_t address, std::optional<std::uint16_t>& word);
    // As ReadWord, for the chip's device ID (the first signature word).
    std::uint8_t ReadDeviceId(std::optional<std::uint16_t>& word);
    // As ReadWord, for every word of an area a job keeps (word address ->
    // word as read).
    std::uint8_t ReadAreaWords(AreaKind kind, std::map<std::uint32_t, std::uint16_t>& words);
    std::uint8_t RunFunction(std::string_view title, int number);
    // Reports the version, or "??/??" when the device gave none; returns
    // "VV/VV" when it did.
    std::optional<std::string> ReadDeviceVersion();
    std::uint8_t UpgradeDevice();

    // The title of the first step that failed; empty while none has.
    const std::string& failingStep() const { return m_failingStep; }
    // Some failure so far was the port's or the line's.
    bool lineFailed() const { return m_lineFailed; }
    // What the last verify that found the chip different found, in area and
    // address order, at most JobOutcome::kMaxDifferences; and how many there
    // were in all.
    const std::vector<VerifyDifference>& differences() const { return m_findings.differences(); }
    std::size_t differenceCount() const { return m_findings.differenceCount(); }
    // A verify found the chip different while the configuration protects
    // it: the protection, not the chip, is the likely cause.
    bool protectionLikely() const { return m_findings.protectionLikely(); }
    // A read or verify found another type's device ID in the signature.
    bool wrongChip() const { return m_findings.wrongChip(); }

private:
    std::uint8_t readOneWord(ReadMode mode, std::uint32_t address, std::optional<std::uint16_t>& word);
    std::uint8_t readWords(ReadMode mode, std::uint32_t start, std::uint32_t count);
    struct Answer {
        std::string mnemonic;
        std::string data;
        std::string error;
        bool lineFault = false;
        bool userAbort = false;
    };
    // One request and its answer, the request sent again on "RequestSE"
    // (sendWithResends); send gives a send result. When the device still
    // asks after the last resend, resendsSpent is the error: a step's loop
    // words it otherwise than the link.
    Answer ask(const std::function<std::uint8_t()>& send, std::string_view resendsSpent = opstext::kChannelFaulty);
    Answer askMnemonic(std::string_view mnemonic);
    // A step's opening exchange ("init", "prog", "read", "upgrade"). The
    // step goes on after kStarted; it ends with success after kCancelled
    // (the operator's stop) and with failure after kFailed, whose red line
    // is written.
    enum class Opening { kStarted, kCancelled, kFailed };
    Opening openExchange(std::string_view command, std::string_view dataHex = {});
    // Programming of one area or of the device's firmware.
    struct WriteJob {
        std::string_view title;
        std::string_view done;
        std::string_view command;
        std::uint32_t size;
        int blockWords;
        int format;
        bool upgrade;
        std::uint32_t sendWords;  // at most size; fewer leaves blank blocks out
        // The blocks to send, in order, in place of the image's; none: the
        // image's.
        const std::vector<DataText>* ownBlocks = nullptr;
    };
    std::uint8_t writeWords(const WriteJob& job, AreaKind kind);
    // The words up to the end of the area's last block that holds a word
    // other than blank; 0 when the whole area is blank.
    static std::uint32_t usedWords(const AreaImage& area, int blockWords);
    // The session's area of kind; null for the configuration (a grid, not
    // an area) and for an area the chip lacks.
    AreaImage* areaOf(AreaKind kind);
    bool nextBlock(AreaKind kind, int words, std::string& block, std::string& error);
    void setGauge(int maximum);
    void advanceGauge(std::int64_t by);
    // After an error or a cancel in a data loop: "stop", without waiting.
    void sendStopNoWait();
    // A step begins: its title line, remembered for a failure.
    void beginStep(std::string_view title);
    // A failure's red line; the first names the failing step.
    void failLine(std::string_view text, bool lineFault);

    JobEnvironment& m_env;
    JobReport& m_report;
    JobGauge& m_gauge;
    std::int64_t m_gaugeMax = 0;
    std::int64_t m_progress = 0;
    std::string m_stepTitle;
    std::string m_failingStep;
    bool m_lineFailed = false;
    VerifyFindings m_findings;
    // The words a read keeps for its caller (ReadWord, ReadDeviceId,
    // ReadAreaWords): their range, and what the read found there.
    void captureWords(std::string_view block);
    std::uint32_t m_captureStart = 0;
    std::uint32_t m_captureCount = 0;
    std::map<std::uint32_t, std::uint16_t> m_captured;
};
