// Speed of ChipStore::saveDatabase on a large database, for bench/chipdb/run.sh.
//   chipdb_bench make <DataChip.cfg> <records> listed|scattered
//   chipdb_bench save <DataChip.cfg> <runs>      best time of saveDatabase, seconds
//
// The made database has 200 groups. "listed": each group's records stand
// together, as after an earlier save. "scattered": record i belongs to group
// i mod 200, so saving gathers every group and reads the records far out of
// file order, the worst case. Before each save the last group is moved up
// one place, so every run really reorders the file.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "chipdb/chipdbconvert.h"
#include "chipdb/chipstore.h"

namespace {

constexpr int kGroups = 200;

int make(const char* path, long count, std::string_view layout) {
    const long perGroup = std::max(1L, count / kGroups);
    std::vector<ChipRecord> records(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        ChipRecord& r = records[static_cast<std::size_t>(i)];
        const long group = layout == "scattered" ? i % kGroups : std::min<long>(i / perGroup, kGroups - 1);
        r.GroupName = "Group " + std::to_string(group);
        r.ChipName = "Chip " + std::to_string(i);
        r.ProgType = 2;
        r.ProgSize = 0x2000;
        r.ProgMask = 0x3FFF;
        r.CfgStart = 0x2007;
        r.CfgSize = 1;
        r.CfgMask = 0x3FFF;
        for (int k = 0; k < 20; ++k) r.EditorLines[static_cast<std::size_t>(k)] = "F00=002007-XXXXXXXXXXXXX011-Osc-RC";
        r.FunNames[0] = "Erase";
    }
    const ChipDbError error = writeChipRecords(platformFileSystem(), path, records);
    if (!error.ok()) std::fprintf(stderr, "%s\n", error.message.c_str());
    return error.ok() ? 0 : 1;
}

int save(const char* path, int runs) {
    ChipStore db;
    if (!db.loadDatabase(path)) {
        std::fprintf(stderr, "load failed\n");
        return 1;
    }
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        db.moveGroupUp(db.groupName(db.groupCount() - 1));
        const auto start = std::chrono::steady_clock::now();
        const bool saved = db.saveDatabase();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (!saved) {
            std::fprintf(stderr, "save failed (%u)\n", db.errorCode());
            return 1;
        }
        best = std::min(best, took.count());
    }
    std::printf("%.3f\n", best);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc >= 4 ? argv[1] : "";
    if (command == "make" && argc == 5 && (argv[4] == std::string_view("listed") || argv[4] == std::string_view("scattered")))
        return make(argv[2], std::atol(argv[3]), argv[4]);
    if (command == "save" && argc == 4) return save(argv[2], std::atoi(argv[3]));
    std::fputs("usage: chipdb_bench make <file> <records> listed|scattered | save <file> <runs>\n", stderr);
    return 2;
}
