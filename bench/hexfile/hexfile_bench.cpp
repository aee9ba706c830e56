// Reads an Intel HEX file into a word buffer and writes the words back, the
// way an image load and save use the codec (kWord, eight words a record),
// and prints the best wall time of several rounds of each:
//   hexfile_bench <in.hex> <out.hex> [rounds]
// run.sh beside this file sets these figures beside srec_cat's.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "image/wordbuffer.h"
#include "image/intelhexfile.h"

namespace {
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "hexfile_bench: %s\n", what.c_str());
    std::exit(1);
}

std::uint32_t hexValue(const char* p, int digits) {
    std::uint32_t v = 0;
    for (int i = 0; i < digits; ++i) v = v * 16 + static_cast<std::uint32_t>(HexDigitValue(p[i]));
    return v;
}

// Every word of the file lands at its address; words not in the file stay 0.
void readImage(const std::string& path, WordBuffer& words) {
    IntelHexFile hex;
    hex.wordFormat = HexWordFormat::kWord;
    if (!hex.openRead(path)) die(hex.errorText());
    if (!words.reset(WordBuffer::kMaxWords)) die(words.errorText());
    DataText block;
    std::int32_t highest = 0;
    while (hex.readBlock(block) && !block.empty()) {
        const auto address = static_cast<std::int32_t>(hexValue(block.data(), 6));
        const auto count = static_cast<std::int32_t>((block.size() - 6) / 4);
        while (words.count() < address + count) (void)words.append(0);
        for (std::int32_t k = 0; k < count; ++k)
            (void)words.setWord(address + k, static_cast<std::uint16_t>(hexValue(block.data() + 6 + 4 * k, 4)));
        highest = std::max(highest, address + count);
    }
    if (hex.errorCode() != 0) die(hex.errorText());
    if (!hex.close()) die(hex.errorText());
}

void writeImage(const std::string& path, const WordBuffer& words) {
    IntelHexFile hex;
    hex.wordFormat = HexWordFormat::kWord;
    if (!hex.openWrite(path)) die(hex.errorText());
    DataText block;
    for (std::int32_t first = 0; first < words.count(); first += 8) {
        block.clear();
        AppendHex(block, static_cast<std::uint32_t>(first), 6);
        for (std::int32_t k = first; k < std::min(first + 8, words.count()); ++k) AppendHex(block, words.data()[k], 4);
        if (!hex.writeBlock(block)) die(hex.errorText());
    }
    if (!hex.close()) die(hex.errorText());
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) die("usage: hexfile_bench <in.hex> <out.hex> [rounds]");
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    double bestRead = 1e9;
    double bestWrite = 1e9;
    for (int round = 0; round < rounds; ++round) {
        WordBuffer words;
        auto start = Clock::now();
        readImage(argv[1], words);
        bestRead = std::min(bestRead, secondsSince(start));
        start = Clock::now();
        writeImage(argv[2], words);
        bestWrite = std::min(bestWrite, secondsSince(start));
    }
    std::printf("read %.3f\nwrite %.3f\n", bestRead, bestWrite);
}
