#pragma once
// The units of "program" on one port: each programmed and verified, given
// its serial number, told in the report ("chip 3: pass, serial 1002"),
// logged, and counted for the run's exit status.

#include <QJsonArray>
#include <string>
#include <vector>

#include "exitcode.h"
#include "ops/jobrequest.h"

class ChipSession;
class ConsoleOutput;
class DeviceRun;
struct ProductionSetup;

class ProductionLine {
public:
    // Shared by every port of the run; setup outlives the line.
    ProductionLine(ProductionSetup& setup, std::vector<JobRequest> program, std::string chipName);

    struct Tally {
        int passed = 0;
        int failed = 0;
        bool linkFailed = false;
        bool cancelled = false;
        // The log or the serial file could not be written: the line stops,
        // for a unit it cannot account for must not be followed by more.
        bool stopped = false;
        QJsonArray units;

        ExitCode exitCode() const;
        // "Passed: 3, failed: 1" into output and its JSON document.
        void report(ConsoleOutput& output) const;
    };

    // Unit number n on port; false when the line is to end (a cancel, or a
    // log or serial file that failed).
    bool runUnit(DeviceRun& run, ChipSession& session, const std::string& port, int n, ConsoleOutput& output,
                 Tally& tally);

private:
    ProductionSetup& m_setup;
    std::vector<JobRequest> m_program;
    std::string m_chipName;
};
