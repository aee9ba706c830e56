#include "clioptions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>

namespace {
// Which options each subcommand takes; "--db" and "--json" go everywhere.
enum Option : unsigned {
    kChip = 1u << 0,
    kPort = 1u << 1,
    kAreas = 1u << 2,
    kSet = 1u << 3,
    kLoop = 1u << 4,
    kPattern = 1u << 5,
    kCount = 1u << 6,
    kForce = 1u << 7,
    kAllowProtect = 1u << 8,
    kOverwriteCalibration = 1u << 9,
    kUsedOnly = 1u << 10,
    kFailFast = 1u << 11,
    kSerial = 1u << 12,
    kLog = 1u << 13,
    kKeep = 1u << 14,
    kFloor = 1u << 15,
    kBatch = 1u << 16,
    kBatchMaking = 1u << 17,
    kCsv = 1u << 18,
    kReconcile = 1u << 19,
    kStamp = 1u << 20,  // where a serial number goes: --serial-at, --serial-format, --serial-words
};

struct CommandRow {
    std::string_view name;
    std::string_view operand;  // its name in the help, empty for none
    unsigned options;
    unsigned required;
    std::string_view summary;
    std::size_t mostOperands = 1;  // with an operand
};

constexpr std::array<CommandRow, 17> kCommands{{
    {"chips", "[TEXT]", 0, 0, "list the groups and chips of the chip database, or the chips whose names hold TEXT"},
    {"info", "", kChip, kChip, "areas, configuration fields with their options, additional functions"},
    {"program", "FILE",
     kChip | kPort | kAreas | kSet | kLoop | kForce | kAllowProtect | kOverwriteCalibration | kUsedOnly | kSerial |
         kStamp | kLog | kKeep | kFloor | kBatch,
     kChip | kPort,
     "program every area the chip has from a HEX or BIN file (or those of --areas p,d,i,c)"},
    {"verify", "FILE", kChip | kPort | kSet | kForce | kFailFast, kChip | kPort,
     "compare the chip with a HEX or BIN file"},
    {"read", "FILE", kChip | kPort, kChip | kPort, "read the chip into a HEX or BIN file"},
    {"blank", "", kChip | kPort | kFailFast, kChip | kPort, "check that the chip is blank"},
    {"erase", "", kChip | kPort, kChip | kPort, "run additional function 0 (erase)"},
    {"function", "N", kChip | kPort, kChip | kPort, "run additional function N (\"info\" lists the chip's)"},
    {"detect", "", kChip | kPort, kChip | kPort,
     "read the device ID of the chip in the socket (with the entry of --chip's family; writes nothing) and name "
     "the chips it belongs to"},
    {"version", "", kPort, kPort, "ask the programmer for its firmware version"},
    {"upgrade", "FILE", kChip | kPort | kForce, kPort,
     "load new programmer firmware (asks for the level 1 password)"},
    {"test", "", kPort | kPattern | kCount, kPort, "direct test of the serial channel"},
    {"testmir", "", kPort | kPattern | kCount, kPort, "mirror test of the serial channel"},
    {"ports", "", 0, 0, "list the serial devices, the ports that lead to them and who may open them"},
    {"doctor", "", kPort, 0,
     "every check of a port that will not open or runs slow (without --port: of each device) and of the access "
     "passwords; exit 1 on a problem, 3 when a port cannot be opened"},
    {"serials", "FILE", 0, 0,
     "what became of a serial counter file's numbers: passed, unused, and taken by units cut off (from its journal)"},
    {"floor", "ACTION",
     kFloor | kBatch | kBatchMaking | kChip | kStamp | kCsv | kReconcile | kPort | kForce, 0,
     "a production floor in PostgreSQL shared by many stations: \"init\" (make or upgrade its tables), \"batch new "
     "NAME\", \"batch list\", \"report\" (of --batch or of all), \"reconcile\" (numbers left reserved, --batch)",
     3},
}};

const CommandRow* findCommand(std::string_view name) {
    for (const CommandRow& row : kCommands)
        if (row.name == name) return &row;
    return nullptr;
}

struct OptionRow {
    std::string_view name;
    Option bit;
    std::string_view help;
    bool CliOptions::*flag = nullptr;  // an option without a value sets this
};

constexpr std::array<OptionRow, 30> kOptionRows{{
    {"--chip", kChip, "--chip NAME      chip type, GROUP/NAME when the name is in several groups"},
    {"--port", kPort,
     "--port P         COM1..COM10 (through ports.ini, as the window) or a device path; for program, verify,\n"
     "                   read, blank and erase several, comma-separated (COM1,COM2), run at once"},
    {"--areas", kAreas, "--areas LIST     areas to program: p program, d data, i identifier, c configuration"},
    {"--keep", kKeep,
     "--keep LIST      areas whose words the chip keeps (data, id): read first, erased, written back, verified"},
    {"--set", kSet, "--set FIELD=OPT  choose a configuration option after loading (repeatable)"},
    {"--loop", kLoop, "--loop           program and verify chip after chip, Enter between them", &CliOptions::loop},
    {"--pattern", kPattern, "--pattern HEX    data of each test frame (default 55AA)"},
    {"--count", kCount, "--count N        test frames to send (default 10)"},
    {"--force", kForce, "--force          use an image that holds no data or words outside the chip's areas",
     &CliOptions::force},
    {"--allow-protect", kAllowProtect,
     "--allow-protect  program a configuration that protects the chip from reading (CP, CPD...)",
     &CliOptions::allowProtect},
    {"--overwrite-calibration", kOverwriteCalibration,
     "--overwrite-calibration  let the image's word replace the chip's oscillator calibration word",
     &CliOptions::overwriteCalibration},
    {"--used-only", kUsedOnly, "--used-only      erase first, then send each area only up to its last block that is not blank",
     &CliOptions::usedOnly},
    {"--fail-fast", kFailFast, "--fail-fast      end the check at the first word that differs, and name it",
     &CliOptions::failFast},
    {"--serial", kSerial, "--serial START   number the units from START (decimal, or hex with a trailing h)"},
    {"--serial-at", kStamp, "--serial-at ADDR  word address (hex) of the serial number, in the program or data area"},
    {"--serial-format", kStamp,
     "--serial-format F  retlw (one RETLW per byte, most significant first; default) or raw (low word first)"},
    {"--serial-words", kStamp, "--serial-words N  words the serial number takes (1-8, default 4)"},
    {"--serial-file", kSerial,
     "--serial-file FILE  keeps the next number across runs (made from --serial START when missing)"},
    {"--log", kLog, "--log FILE       append one CSV line per unit: time, port, chip, image SHA-256, serial, result"},
    {"--floor", kFloor,
     "--floor CONN     the production floor: libpq's connection text (host=... dbname=... or postgresql://...);\n"
     "                   default: [floor] Connection of settings.ini; keep its password in ~/.pgpass"},
    {"--station", kFloor, "--station NAME   this station as the floor's records name it (default: the host name)"},
    {"--batch", kBatch, "--batch NAME     the floor's batch: its units take their numbers from it"},
    {"--image", kBatchMaking, "--image FILE     the batch's image (HEX or BIN): its SHA-256 binds the batch"},
    {"--serial-first", kBatchMaking, "--serial-first N  the batch's first number (decimal, or hex with a trailing h)"},
    {"--serial-last", kBatchMaking, "--serial-last N   the batch's last number"},
    {"--failed", kBatchMaking,
     "--failed POLICY  reuse (the next unit takes a failed unit's number; default) or void (never again)"},
    {"--csv", kCsv, "--csv            the report as CSV", &CliOptions::csv},
    {"--pass", kReconcile, "--pass N         a reserved number whose chip (at --port) verifies: passed"},
    {"--void", kReconcile, "--void N         a reserved number given up: voided"},
}};

const OptionRow* findOption(std::string_view name) {
    for (const OptionRow& option : kOptionRows)
        if (option.name == name) return &option;
    return nullptr;
}

std::string joinedUsage(const CommandRow& row) {
    std::string text = "brisel18-cli " + std::string(row.name);
    if (!row.operand.empty()) text += " " + std::string(row.operand);
    for (const OptionRow& option : kOptionRows) {
        if ((row.options & option.bit) == 0) continue;
        const bool required = (row.required & option.bit) != 0;
        // "--chip NAME": the option and its value as the help line writes them.
        const std::string_view help = option.help;
        const std::size_t end = help.find("  ");
        std::string name(help.substr(0, end));
        // The serial options' names only: their help says the rest.
        const bool numbers = (row.options & kSerial) != 0;
        if ((option.bit == kSerial && option.name != "--serial") || (option.bit == kStamp && numbers)) continue;
        if (option.bit == kSerial) name = "--serial START --serial-at ADDR ...";
        text += required ? " " + name : " [" + name + "]";
    }
    return text + " [--db FILE] [--json]";
}
}  // namespace

std::string helpText(std::string_view command) {
    if (command.empty()) {
        std::string text = "Usage: brisel18-cli COMMAND [OPTIONS]\n\nCommands:\n";
        for (const CommandRow& row : kCommands) {
            std::string name(row.name);
            name.resize(10, ' ');
            text += "  " + name + std::string(row.summary) + "\n";
        }
        text +=
            "\n\"brisel18-cli COMMAND --help\" shows the options of a command.\n"
            "Exit codes: 0 done, 1 the chip failed, 2 bad usage or input, 3 port or link failure,\n"
            "130 / 143 stopped by SIGINT (Ctrl+C) / SIGTERM.\n";
        return text;
    }
    const CommandRow* row = findCommand(command);
    if (row == nullptr) return {};
    std::string text = "Usage: " + joinedUsage(*row) + "\n\n" + std::string(row->summary) + ".\n\nOptions:\n";
    for (const OptionRow& option : kOptionRows)
        if ((row->options & option.bit) != 0) text += "  " + std::string(option.help) + "\n";
    text += "  --db FILE        chip database (default DataChip.cfg in the current folder)\n";
    text += "  --json           print one JSON document instead of the report\n";
    return text;
}

ParsedArguments parseArguments(const std::vector<std::string>& args) {
    ParsedArguments out;
    CliOptions& o = out.options;
    o.help = std::find(args.begin(), args.end(), "--help") != args.end() ||
             std::find(args.begin(), args.end(), "-h") != args.end();
    if (args.empty() || args[0].starts_with("-")) {
        if (!o.help) out.error = "no command given";
        return out;
    }
    o.command = args[0];
    const CommandRow* row = findCommand(o.command);
    if (row == nullptr) {
        out.error = "unknown command \"" + o.command + "\"";
        return out;
    }
    if (o.help) return out;

    unsigned given = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        if (!arg.starts_with("--")) {
            o.operands.push_back(arg);
            continue;
        }
        if (arg == "--json") {
            o.json = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            hasValue = true;
        }
        const OptionRow* option = findOption(arg);
        const unsigned bit = arg == "--db" ? ~0u : option != nullptr ? option->bit : 0u;
        if (bit == 0 || (bit != ~0u && (row->options & bit) == 0)) {
            out.error = "option " + arg + " is not one of \"" + o.command + "\"";
            return out;
        }
        if (option != nullptr && option->flag != nullptr) {
            if (hasValue) {
                out.error = "option " + arg + " takes no value";
                return out;
            }
            o.*(option->flag) = true;
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                out.error = "option " + arg + " needs a value";
                return out;
            }
            value = args[++i];
        }
        if (bit != ~0u) given |= bit;
        if (arg == "--db") o.db = value;
        else if (arg == "--chip") o.chip = value;
        else if (arg == "--port") o.port = value;
        else if (arg == "--areas") o.areas = value;
        else if (arg == "--keep") o.keep = value;
        else if (arg == "--pattern") o.pattern = value;
        else if (arg == "--count") o.count = value;
        else if (arg == "--serial") o.serial = value;
        else if (arg == "--serial-at") o.serialAt = value;
        else if (arg == "--serial-format") o.serialFormat = value;
        else if (arg == "--serial-words") o.serialWords = value;
        else if (arg == "--serial-file") o.serialFile = value;
        else if (arg == "--log") o.log = value;
        else if (arg == "--floor") o.floor = value;
        else if (arg == "--station") o.station = value;
        else if (arg == "--batch") o.batch = value;
        else if (arg == "--image") o.image = value;
        else if (arg == "--serial-first") o.serialFirst = value;
        else if (arg == "--serial-last") o.serialLast = value;
        else if (arg == "--failed") o.failedNumbers = value;
        else if (arg == "--pass") o.passNumber = value;
        else if (arg == "--void") o.voidNumber = value;
        else if (arg == "--set") {
            const auto eq = value.find('=');
            if (eq == std::string::npos || eq == 0) {
                out.error = "--set " + value + ": write it FIELD=OPTION";
                return out;
            }
            o.settings.push_back({value.substr(0, eq), value.substr(eq + 1)});
        }
    }
    for (const OptionRow& option : kOptionRows) {
        if ((row->required & option.bit) != 0 && (given & option.bit) == 0) {
            out.error = "\"" + o.command + "\" needs " + std::string(option.name);
            return out;
        }
    }
    // An operand in brackets may be left out.
    const std::size_t wanted = row->operand.empty() ? 0 : row->mostOperands;
    const std::size_t least = row->operand.empty() || row->operand.starts_with('[') ? 0 : 1;
    if (o.operands.size() > wanted) {
        out.error = "\"" + o.command + "\" takes " +
                    (wanted == 0 ? "no operand" : wanted == 1 ? "one operand" : "at most " + std::to_string(wanted) + " operands") +
                    ", got \"" +
                    o.operands[wanted] + "\"";
        return out;
    }
    if (o.operands.size() < least) {
        out.error = "\"" + o.command + "\" needs " + std::string(row->operand);
        return out;
    }
    return out;
}

std::vector<std::string> portList(const std::string& port) {
    std::vector<std::string> ports;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = port.find(',', from);
        ports.push_back(port.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) return ports;
        from = comma + 1;
    }
}

std::optional<std::uint64_t> decimalNumber(std::string_view text, std::uint64_t max) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes digits alone for an unsigned type (no sign, no
    // spaces) and says when the number does not fit.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end || value > max) return std::nullopt;
    return value;
}
