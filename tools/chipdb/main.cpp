// chipdb: converts the chip database "DataChip.cfg" to its text form and
// back, and merges databases.
//   chipdb dump  DataChip.cfg DataChip.txt
//   chipdb build DataChip.txt DataChip.cfg
//   chipdb merge OUT.cfg FIRST.cfg SECOND.cfg...
// merge keeps every record of FIRST.cfg and adds the records of the later
// files whose chip name is not taken yet.

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "chipdb/chipdbconvert.h"
#include "chipdb/chipdbmerge.h"

namespace {

void usage() {
    std::fputs("usage: chipdb dump DataChip.cfg DataChip.txt\n"
               "       chipdb build DataChip.txt DataChip.cfg\n"
               "       chipdb merge OUT.cfg FIRST.cfg SECOND.cfg...\n",
               stderr);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc >= 2 ? argv[1] : "";
    const bool convert = (command == "dump" || command == "build") && argc == 4;
    const bool merge = command == "merge" && argc >= 4;
    if (!convert && !merge) {
        usage();
        return 2;
    }
    FileSystem& fileSystem = platformFileSystem();
    ChipDbError error;
    if (merge) {
        const std::vector<std::filesystem::path> inputs(argv + 3, argv + argc);
        ChipDbMerge result;
        error = mergeChipDatabases(fileSystem, argv[2], inputs, &result);
        if (error.ok())
            std::printf("chipdb: %zu chips written to %s, %zu skipped as already present\n", result.records.size(),
                        argv[2], result.skipped);
    } else {
        error = command == "dump" ? dumpChipDatabase(fileSystem, argv[2], argv[3])
                                  : buildChipDatabase(fileSystem, argv[2], argv[3]);
    }
    if (!error.ok()) {
        std::fprintf(stderr, "chipdb: %s\n", error.message.c_str());
        return 1;
    }
    return 0;
}
