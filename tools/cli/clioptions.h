#pragma once
// The command line of brisel18-cli: one subcommand, its operands and the
// common options. Every text here is UTF-8 as the terminal gives it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// "--set FIELD=OPTION": a configuration field set by its name and option text.
struct ConfigSetting {
    std::string field;
    std::string option;
};

struct CliOptions {
    std::string command;
    std::vector<std::string> operands;  // FILE, or the number of "function"
    std::string db = "DataChip.cfg";    // in the current folder, as the window
    std::string chip;                   // NAME or GROUP/NAME
    std::string port;                   // "COMn" through the port map, or a device path; several comma-separated
    std::optional<std::string> areas;   // p,d,i,c for "program"; nullopt: every area
    std::optional<std::string> keep;    // data,id for "program": areas whose words the chip keeps
    std::vector<ConfigSetting> settings;
    std::string pattern = "55AA";       // channel tests
    std::string count = "10";
    // A production line's serial numbers and log (program).
    std::optional<std::string> serial;        // START: decimal, or hex with a trailing h
    std::optional<std::string> serialAt;      // word address, hex
    std::optional<std::string> serialFormat;  // retlw | raw
    std::optional<std::string> serialWords;   // N
    std::optional<std::string> serialFile;    // holds the next number
    std::optional<std::string> log;           // CSV production log
    // A production floor (program --floor --batch, and "floor").
    std::optional<std::string> floor;         // libpq connection text
    std::optional<std::string> batch;         // the batch's name
    std::optional<std::string> station;       // this host as the floor names it
    std::optional<std::string> image;         // floor batch new, floor reconcile
    std::optional<std::string> serialFirst;   // floor batch new
    std::optional<std::string> serialLast;
    std::optional<std::string> failedNumbers; // reuse | void
    std::optional<std::string> passNumber;    // floor reconcile: a reserved number found on a good chip
    std::optional<std::string> voidNumber;    // floor reconcile: a reserved number given up
    bool csv = false;
    bool json = false;
    bool loop = false;
    bool force = false;                 // use an image that looks wrong all the same
    bool allowProtect = false;          // program a configuration that locks the chip
    bool overwriteCalibration = false;  // the image's word replaces the chip's calibration word
    bool usedOnly = false;              // program: erase, then the used blocks only
    bool failFast = false;              // verify, blank: end at the first difference
    bool help = false;
};

struct ParsedArguments {
    CliOptions options;
    std::string error;  // empty when the line is good
};

// args without the program name. "--help" anywhere asks for the help of the
// subcommand (or the general help without one).
ParsedArguments parseArguments(const std::vector<std::string>& args);

// The ports of --port: its comma-separated names, in order.
std::vector<std::string> portList(const std::string& port);

// The general help, or that of one subcommand; empty for an unknown one.
std::string helpText(std::string_view command);

// A decimal number of digits alone, at most max: nullopt for anything else
// (a sign, a suffix, spaces, or more than max), never a value wrapped round.
std::optional<std::uint64_t> decimalNumber(std::string_view text, std::uint64_t max);
