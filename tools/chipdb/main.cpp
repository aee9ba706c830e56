// chipdb: converts the chip database "DataChip.cfg" to its text form and back.
//   chipdb dump  DataChip.cfg DataChip.txt
//   chipdb build DataChip.txt DataChip.cfg

#include <cstdio>
#include <string_view>

#include "chipdb/chipdbconvert.h"

int main(int argc, char** argv) {
    const std::string_view command = argc == 4 ? argv[1] : "";
    if (command != "dump" && command != "build") {
        std::fputs("usage: chipdb dump DataChip.cfg DataChip.txt\n"
                   "       chipdb build DataChip.txt DataChip.cfg\n",
                   stderr);
        return 2;
    }
    ChipFileSystem& fileSystem = platformChipFileSystem();
    const ChipDbError error = command == "dump" ? dumpChipDatabase(fileSystem, argv[2], argv[3])
                                                : buildChipDatabase(fileSystem, argv[2], argv[3]);
    if (!error.ok()) {
        std::fprintf(stderr, "chipdb: %s\n", error.message.c_str());
        return 1;
    }
    return 0;
}
