// brisel18-cli: the programmer's jobs from a shell, a script or a production
// line, on the same core, chip database, port map and image rules as the
// window. Qt Core and Qt SerialPort only: it runs without a display.

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <string>
#include <vector>

#include "channeltestcommand.h"
#include "clioptions.h"
#include "consoleoutput.h"
#include "floorcommands.h"
#include "floorlink.h"
#include "installeddatabase.h"
#include "interrupts.h"
#include "jobcommands.h"
#include "listcommands.h"
#include "portcommands.h"
#include "serialscommand.h"

int main(int argc, char* argv[]) {
    // Before anything can wait: an interrupt is the operator's cancel from
    // the first moment on.
    interrupts::install();
    QCoreApplication app(argc, argv);
    // The port map lives where the window keeps it.
    QCoreApplication::setApplicationName(QStringLiteral("brisel18"));

    std::vector<std::string> args;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
    // Taken: from here on no other user sees the floor's password in "ps".
    const bool passwordGiven = wipeFloorPasswords(argc, argv);

    ParsedArguments parsed = parseArguments(args);
    useInstalledDatabase(parsed.options);
    const CliOptions& options = parsed.options;
    if (options.help && parsed.error.empty()) {
        std::fputs(helpText(options.command).c_str(), stdout);
        return 0;
    }
    ConsoleOutput output(options.json);
    if (passwordGiven)
        output.warning("a password on the command line is seen by other users of this machine until the program "
                       "starts; keep it in libpq's password file (~/.pgpass, or PGPASSFILE) instead");
    if (!parsed.error.empty()) {
        output.error(parsed.error + " (brisel18-cli " + (options.command.empty() ? "" : options.command + " ") +
                     "--help)");
        return output.finish(ExitCode::kBadInput);
    }
    if (options.command == "chips") return runChips(options, output);
    if (options.command == "info") return runInfo(options, output);
    if (options.command == "test" || options.command == "testmir") return runChannelTestCommand(options, output);
    if (options.command == "ports") return runPorts(options, output);
    if (options.command == "doctor") return runDoctor(options, output);
    if (options.command == "serials") return runSerials(options, output);
    if (options.command == "floor") return runFloor(options, output);
    return runDeviceCommand(options, output);
}
