// Feeds arbitrary bytes to the HEX reader as a file. Whatever the input, the
// reader must not crash, and every block it accepts must be a DataText that
// the rest of the program can take and that the writer can write back.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "image/tworkhexfile.h"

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
    const TFormatData format = (data[0] & 1) ? TFormatData::fdWord : TFormatData::fdByte;
    {
        std::FILE* f = std::fopen(scratchPath().c_str(), "wb");
        if (!f) return 0;
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }

    TWorkHexFile reader;
    reader.prFormatData = format;
    TWorkHexFile writer;
    writer.prFormatData = format;
    check(reader.myOpenRead(scratchPath()));
    check(writer.myOpenWrite("/dev/null"));
    DataText block;
    for (int guard = 0; guard < 100000; ++guard) {
        if (!reader.myReadBlock(block)) {
            check(reader.errorCode() != 0 && !reader.myErrorText().empty());
            break;
        }
        if (block.empty()) {
            check(reader.atEnd());
            break;
        }
        check(block.size() == kDataTextAddressDigits || isDataTextShape(block));
        check(!HexToValue(block).error);
        check(HexToValue(block.substr(0, kDataTextAddressDigits)).value + (block.size() - 6) / 4 <= 0x1000000);
        if (block.size() > kDataTextAddressDigits && block.size() <= 6 + 4 * 127) check(writer.myWriteBlock(block));
    }
    check(reader.myClose());
    check(writer.myClose());
    return 0;
}
