// Feeds arbitrary bytes to the HEX reader as a file. Whatever the input, the
// reader must not crash, and every block it accepts must be a DataText that
// the rest of the program can take and that the writer can write back.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "image/intelhexfile.h"

namespace {
const std::string& scratchPath() {
    static const std::string path = "/dev/shm/brisel_hexfile_fuzz_" + std::to_string(::getpid()) + ".hex";
    return path;
}

void check(bool condition) {
    if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const HexWordFormat format = (data[0] & 1) ? HexWordFormat::kWord : HexWordFormat::kByte;
    {
        std::FILE* f = std::fopen(scratchPath().c_str(), "wb");
        if (!f) return 0;
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }

    IntelHexFile reader;
    reader.wordFormat = format;
    IntelHexFile writer;
    writer.wordFormat = format;
    check(reader.openRead(scratchPath()));
    check(writer.openWrite("/dev/null"));
    DataText block;
    for (int guard = 0; guard < 100000; ++guard) {
        if (!reader.readBlock(block)) {
            check(reader.errorCode() != 0 && !reader.errorText().empty());
            break;
        }
        if (block.empty()) {
            check(reader.atEnd());
            break;
        }
        check(block.size() == kDataTextAddressDigits || isDataTextShape(block));
        check(!HexToValue(block).error);
        check(HexToValue(block.substr(0, kDataTextAddressDigits)).value + (block.size() - 6) / 4 <= 0x1000000);
        if (block.size() > kDataTextAddressDigits && block.size() <= 6 + 4 * 127) check(writer.writeBlock(block));
    }
    check(reader.close());
    check(writer.close());
    return 0;
}
