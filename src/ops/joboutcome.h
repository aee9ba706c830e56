#pragma once
// What a job came to, for the front end that started it: whether it was
// done, how it failed, what it read, and its report. The window shows the
// report as it goes; the command-line tool takes its exit code, its JSON
// and its listing of differences from here, never from the report's texts.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ops/jobdisplay.h"

enum class JobStatus : std::uint8_t {
    kDone,
    // The device or the chip said no: a verify difference, a word not
    // blank, ErrorWrite, ErrorRead, a function the chip did not finish, an
    // answer out of turn, data that fit no area.
    kChipFailure,
    // The port or the line failed: cannot send, no answer, a frame that
    // kept arriving damaged.
    kLinkFailure,
    // The operator cancelled, before the start or during a step.
    kCancelled,
    // The job does not suit the current chip; nothing was sent.
    kRefused,
};

// Which memory a verify difference lies in.
enum class MemoryArea : std::uint8_t { kProgram, kData, kIdentifier, kConfiguration };

struct VerifyDifference {
    MemoryArea area = MemoryArea::kProgram;
    std::uint32_t address = 0;  // word address
    std::uint16_t expected = 0;
    std::uint16_t read = 0;
    friend bool operator==(const VerifyDifference&, const VerifyDifference&) = default;
};

struct ReportEntry {
    std::string text;  // Windows-1251
    ReportColour colour = ReportColour::kBlack;
    friend bool operator==(const ReportEntry&, const ReportEntry&) = default;
};

struct JobOutcome {
    // At most this many differences are kept; differenceCount says how many
    // there were.
    static constexpr std::size_t kMaxDifferences = 10000;

    JobStatus status = JobStatus::kDone;
    // The title of the step that failed first (Windows-1251, as the report
    // shows it, "Верификация микросхемы."); empty unless the job failed.
    std::string failingStep;
    // The refusal's text for kRefused (Windows-1251).
    std::string refusal;
    // The calibration word the chip is to hold after the job, at its word
    // address, where the chip has one and the job kept it.
    std::optional<std::uint16_t> calibrationWord;
    std::uint32_t calibrationAddress = 0;
    // "VV/VV" when the job read the device's version.
    std::optional<std::string> deviceVersion;
    // The first signature word a detection read (JobKind::kDetect).
    std::optional<std::uint16_t> deviceIdRead;
    // For a verify that found the chip different: the differing words in
    // area and address order (program, data, identifier, configuration).
    std::vector<VerifyDifference> differences;
    std::size_t differenceCount = 0;
    // The failed verify's configuration protects the chip, which then reads
    // back otherwise than it was written.
    bool protectionLikely = false;
    // The signature read names another type than the chip chosen.
    bool wrongChip = false;
    // How long the job's steps ran, from the device's initialisation to the
    // last step's end: the operator's start and the report left open after
    // it do not count.
    double stepSeconds = 0;
    // Every line the report held when the job ended, in order.
    std::vector<ReportEntry> report;
};
