#pragma once
// Command-line options of the simulated programmer device: where its chip
// memory lives, and the faults it can be told to show so that the host's
// error paths can be tried without a broken device at hand.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct DevSimOptions {
    std::string linkPath;    // symlink made to the pseudo-terminal; none when empty
    std::string memoryPath;  // Intel HEX file of the chip memory; in memory only when empty
    std::string version = "0105";
    // Frame and answer counts start at 1; 0 switches a fault off.
    unsigned requestSeEvery = 0;   // answer every Nth frame with "RequestSE" unprocessed
    unsigned silenceEvery = 0;     // answer every Nth frame with nothing at all
    unsigned badChecksumEvery = 0; // spoil the checksum of every Nth answer
    unsigned closeAfter = 0;       // close the line when the Nth frame arrives
    std::string garbage;           // raw bytes put before every answer
    std::optional<std::uint32_t> errorWriteAt;  // word address that fails to program
    std::optional<std::uint32_t> errorReadAt;   // word address that fails to read
    // A word address and N: the Nth programming of that word leaves its
    // lowest bit wrong, as a weak cell of one chip on a line would, so that
    // unit's verify fails and the chips before and after pass.
    std::optional<std::pair<std::uint32_t, std::uint16_t>> weakWrite;
    // The Nth read's end is never answered: the device hangs there, after
    // the host has every word of it, as one that locks up at the end of a
    // verify; nothing is answered after it.
    unsigned hangAtReadEnd = 0;
    bool errorChip = false;        // functions end with "ErrorChip"
    unsigned functionMs = 0;       // how long a function runs before "YesCommand"
    bool lineTime = true;          // answer no faster than 19200 baud carries the bytes
    unsigned latencyMs = 0;        // an adapter's latency timer: answers wait for its tick; 0: none
    // The factory's words: the device ID the first signature word always
    // reads as, and the calibration words the chip holds from the start (a
    // bulk erase clears them, as on a real chip): an oscillator's RETLW, a
    // configuration word with its band-gap bits.
    std::optional<std::uint16_t> deviceId;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> calibration;
};

// args excludes the program name. On failure error names the bad option.
std::optional<DevSimOptions> parseDevSimOptions(const std::vector<std::string>& args, std::string& error);

// The text of --help.
std::string devSimUsage();
