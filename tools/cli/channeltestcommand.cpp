/*
 * Runs one serial channel test from the command line and turns its outcome into an exit code. The
 * pattern and count are checked before the port is opened, so bad input never touches the device.
 * After that the pump, the connection and the display are set up in turn, and RunChannelTest
 * reports lines and progress through a sink that forwards them to the display.
 */
#include "channeltestcommand.h"

#include <unistd.h>

#include "consoledisplay.h"
#include "consolemessages.h"
#include "consoleoutput.h"
#include "consolepump.h"
#include "deviceconnection.h"
#include "interrupts.h"
#include "link/linkprotocol.h"
#include "ops/channeltest.h"
#include "text/cp1251.h"

namespace {
// The test's lines go to the report like a job's, its passes to the bar.
class ConsoleTestSink : public ChannelTestSink {
public:
    // Only a reference is kept, so the display must outlive the sink.
    explicit ConsoleTestSink(ConsoleDisplay& display) : m_display(display) {}
    void message(std::string_view text, bool red) override {
        m_display.ReportLine(text, red ? ReportColour::kRed : ReportColour::kBlack);
    }
    void progress(int position, int maximum) override { m_display.setGauge(0, maximum, position); }

private:
    ConsoleDisplay& m_display;
};
}  // namespace

int runChannelTestCommand(const CliOptions& options, ConsoleOutput& output) {
    // Every command name but "testmir" runs the direct test.
    const ChannelTestKind kind = options.command == "testmir" ? ChannelTestKind::kMirror : ChannelTestKind::kDirect;
    const ChannelTestCheck check = CheckChannelTestFields(kind, options.pattern, options.count);
    if (!check.fields) {
        // The window's field text, and what the command line wants instead.
        const bool pattern = check.error == channeltext::kPatternFieldError;
        // The digit limit in the message comes from the request table, so it follows the kind of
        // test; 0 stands in if the table has no row.
        const auto row = findRequestByCode(kind == ChannelTestKind::kMirror ? linkcode::kTestMir : linkcode::kTest);
        const std::string digits = std::to_string(row ? row->maxDigits : 0);
        output.error(pattern ? "--pattern " + options.pattern + ": " + ConsoleMessages::oneLine(check.error) +
                                   " (give pairs of hex digits, at most " + digits + " of them)"
                             : "--count " + options.count + ": " + ConsoleMessages::oneLine(check.error) +
                                   " (give a number of frames from 1 to 4294967295)");
        return output.finish(ExitCode::kBadInput);
    }
    // A signal that came before this point ends the command without opening the port.
    if (interrupts::received() != 0) return output.finish(interrupts::exitCodeAfter(ExitCode::kCancelled));
    // Declared before the connection that is opened with it, the pump is also destroyed after it.
    ConsolePump pump;
    DeviceConnection connection;
    if (auto failure = connection.open(options.port, pump)) {
        output.error(failure->message);
        return output.finish(failure->code);
    }
    // The link's flags can be watched only once open has succeeded.
    pump.watch(&connection.link().flags());
    ConsoleDisplay display(output, isatty(STDERR_FILENO) != 0);
    display.openDialog(JobDialogSetup{});
    ConsoleTestSink sink(display);
    const ChannelTestOutcome outcome = RunChannelTest(connection.link(), kind, *check.fields, sink);
    display.closeDialog();
    // A failed test is a failure of the channel, not of a chip; a test the
    // operator stopped ends as a stopped job does.
    ExitCode code = ExitCode::kLinkFailure;
    if (outcome == ChannelTestOutcome::kPassed) code = ExitCode::kDone;
    if (outcome == ChannelTestOutcome::kCancelled) code = ExitCode::kCancelled;
    return output.finish(interrupts::exitCodeAfter(code));
}
