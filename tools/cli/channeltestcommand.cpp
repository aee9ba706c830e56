#include "channeltestcommand.h"

#include <unistd.h>

#include "consoledisplay.h"
#include "consolemessages.h"
#include "consoleoutput.h"
#include "deviceconnection.h"
#include "ops/channeltest.h"
#include "qt/qteventpump.h"
#include "text/cp1251.h"

namespace {
// The test's lines go to the report like a job's, its passes to the bar.
class ConsoleTestSink : public ChannelTestSink {
public:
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
    const ChannelTestKind kind = options.command == "testmir" ? ChannelTestKind::kMirror : ChannelTestKind::kDirect;
    const ChannelTestCheck check = CheckChannelTestFields(kind, options.pattern, options.count);
    if (!check.fields) {
        output.error("--pattern " + options.pattern + " --count " + options.count + ": " +
                     ConsoleMessages::oneLine(check.error));
        return output.finish(ExitCode::kBadInput);
    }
    QtEventPump pump;
    DeviceConnection connection;
    if (auto failure = connection.open(options.port, pump)) {
        output.error(failure->message);
        return output.finish(failure->code);
    }
    ConsoleDisplay display(output, isatty(STDERR_FILENO) != 0);
    display.openDialog(JobDialogSetup{});
    ConsoleTestSink sink(display);
    const ChannelTestOutcome outcome = RunChannelTest(connection.link(), kind, *check.fields, sink);
    display.closeDialog();
    // A failed test is a failure of the channel, not of a chip.
    return output.finish(outcome == ChannelTestOutcome::kPassed ? ExitCode::kDone : ExitCode::kLinkFailure);
}
