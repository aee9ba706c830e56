/*
 * Turns the command line into a DevSimOptions and supplies the usage text. Small converters check
 * one value each and write their result only when it is good, and the parser walks the arguments
 * once, naming the first bad option. An option that is not given keeps the default from the
 * struct.
 */
#include "devsimoptions.h"

#include "link/linkframe.h"
#include "text/hextext.h"

namespace {
// Nine digits at most keep the value at 999999999 or below, which fits 32 bits.
bool toCount(const std::string& text, unsigned& out) {
    const ParsedValue value = DecToValue(text);
    if (value.error || text.size() > 9) return false;
    out = value.value;
    return true;
}

// Borrows the frame builder to check and convert the digits, then cuts the data out again. The
// data starts at offset 3, and the overhead taken off the size covers the bytes before and after
// it. Text that BuildFrame refuses is refused here too.
bool toHexBytes(const std::string& text, std::string& out) {
    FrameBytes frame;
    if (BuildFrame(0, text, frame) != kBuildOk) return false;
    out = frame.substr(3, frame.size() - kFrameOverhead);
    return true;
}

// Six digits are the width of an address in the init fields and error answers, so FFFFFF is the
// highest.
bool toAddress(const std::string& text, std::optional<std::uint32_t>& out) {
    const ParsedValue value = HexToValue(text);
    if (value.error || text.empty() || text.size() > 6) return false;
    out = value.value;
    return true;
}
// Four digits at most, so the cast to 16 bits loses nothing.
bool toWord(const std::string& text, std::optional<std::uint16_t>& out) {
    const ParsedValue value = HexToValue(text);
    if (value.error || text.empty() || text.size() > 4) return false;
    out = static_cast<std::uint16_t>(value.value);
    return true;
}

// ADDR=WORD, both hex.
bool toAddressWord(const std::string& text, std::vector<std::pair<std::uint32_t, std::uint16_t>>& out) {
    // A missing separator must be caught before the substr calls, because npos + 1 wraps to 0 and
    // would take the whole text as the word. 3FF=3480 gives address 0x3FF and word 0x3480. If an
    // address is given twice, loadMemory keeps the first word, as the memory then holds it.
    const auto eq = text.find('=');
    std::optional<std::uint32_t> address;
    std::optional<std::uint16_t> word;
    if (eq == std::string::npos || !toAddress(text.substr(0, eq), address) || !toWord(text.substr(eq + 1), word))
        return false;
    out.emplace_back(*address, *word);
    return true;
}
}  // namespace

// Flags without a value are matched first, and all other names take the next argument whatever it
// looks like. Giving an option again replaces its earlier value, except that calibration words add
// up.
std::optional<DevSimOptions> parseDevSimOptions(const std::vector<std::string>& args, std::string& error) {
    DevSimOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--error-chip") {
            options.errorChip = true;
            continue;
        }
        if (name == "--no-line-time") {
            options.lineTime = false;
            continue;
        }
        // An unknown name in last place also ends here, before it is compared with the list, so
        // the message has to cover both cases.
        if (i + 1 >= args.size()) {
            error = name + ": unknown option or missing value";
            return std::nullopt;
        }
        const std::string& value = args[++i];
        bool ok = true;
        if (name == "--link") options.linkPath = value;
        else if (name == "--memory") options.memoryPath = value;
        else if (name == "--version") {
            // The bytes serve only as a check that the text is hex. The option keeps the four
            // digits themselves, since the answer to kRequestVers takes its data as hex text.
            std::string bytes;
            ok = value.size() == 4 && toHexBytes(value, bytes);
            options.version = value;
        }
        else if (name == "--request-se") ok = toCount(value, options.requestSeEvery);
        else if (name == "--silence") ok = toCount(value, options.silenceEvery);
        else if (name == "--bad-checksum") ok = toCount(value, options.badChecksumEvery);
        else if (name == "--close-after") ok = toCount(value, options.closeAfter);
        else if (name == "--hang-at-read-end") ok = toCount(value, options.hangAtReadEnd);
        else if (name == "--function-ms") ok = toCount(value, options.functionMs);
        else if (name == "--latency-ms") ok = toCount(value, options.latencyMs);
        else if (name == "--garbage") ok = toHexBytes(value, options.garbage);
        else if (name == "--error-write") ok = toAddress(value, options.errorWriteAt);
        else if (name == "--error-read") ok = toAddress(value, options.errorReadAt);
        else if (name == "--device-id") ok = toWord(value, options.deviceId);
        else if (name == "--calibration") ok = toAddressWord(value, options.calibration);
        else if (name == "--weak-write") {
            // Reads A:N, with A in hex and N in decimal: 2100:3 spoils the third programming of
            // word 0x2100. N may not be 0, because programmings are counted from 1, nor exceed
            // 0xFFFF, because it is kept in 16 bits. The part after the colon is looked at only
            // once the colon is known to exist.
            std::optional<std::uint32_t> address;
            const auto colon = value.find(':');
            ok = colon != std::string::npos && toAddress(value.substr(0, colon), address);
            unsigned n = 0;
            ok = ok && toCount(value.substr(colon + 1), n) && n > 0 && n <= 0xFFFF;
            if (ok) options.weakWrite = std::pair{*address, static_cast<std::uint16_t>(n)};
        }
        else {
            error = name + ": unknown option";
            return std::nullopt;
        }
        // All converters report through ok, so this one check stops at the first bad value and
        // nothing parsed so far is returned.
        if (!ok) {
            error = name + ": bad value " + value;
            return std::nullopt;
        }
    }
    return options;
}

// The list is written by hand beside the parser, so a new option or changed default has to be
// entered in both places.
std::string devSimUsage() {
    return "usage: devsim [options]\n"
           "  --link PATH          make PATH a symlink to the device's pseudo-terminal\n"
           "  --memory FILE        keep the chip memory in this Intel HEX file\n"
           "  --version HHLL       firmware version to report (default 0105)\n"
           "  --no-line-time       answer at once instead of at 19200 baud speed\n"
           "  --request-se N       answer every Nth frame with RequestSE\n"
           "  --silence N          leave every Nth frame unanswered\n"
           "  --bad-checksum N     spoil the checksum of every Nth answer\n"
           "  --garbage HEX        send these bytes before every answer\n"
           "  --error-write ADDR   programming the word at ADDR (hex) fails\n"
           "  --error-read ADDR    reading the block that holds ADDR (hex) fails\n"
           "  --error-chip         additional functions end with ErrorChip\n"
           "  --function-ms MS     an additional function takes MS milliseconds\n"
           "  --latency-ms N       play an adapter's latency timer: answers wait for its next N ms tick\n"
           "  --close-after N      close the line when the Nth frame arrives\n"
           "  --hang-at-read-end N answer nothing from the end of the Nth read on (says so on stdout)\n"
           "  --device-id HHHH     the first signature word always reads HHHH (hex)\n"
           "  --calibration A=HHHH the chip starts with word HHHH at A (hex); erase clears it (repeatable)\n"
           "  --weak-write A:N     the Nth programming of the word at A (hex) leaves its lowest bit wrong\n";
}
