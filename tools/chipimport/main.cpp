// chipimport: the chip database of every device gputils describes.
//   chipimport [--list] [--facts data/chipfacts] /usr/share/gputils DataChip.txt DataChip.cfg
// writes the records as text, builds the database file from that text (and,
// with --facts, the chips' facts file beside it from the facts tables) and
// prints how many devices were seen, imported and skipped, and why
// (--list names the skipped ones).

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chipdb/chipdbconvert.h"
#include "chipdb/chipdbtext.h"
#include "chipfactstables.h"
#include "chipimporter.h"
#include "files/scratchfile.h"

namespace {

bool writeText(FileSystem& fileSystem, const std::filesystem::path& path, const std::string& text) {
    ScratchFile file(fileSystem, path.string() + ".new", path);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return file.create() && file.write(std::span(bytes, text.size())) && file.commit();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    const bool listNames = !args.empty() && args.front() == "--list";
    if (listNames) args.erase(args.begin());
    std::optional<ChipFactsTables> tables;
    if (args.size() >= 2 && args.front() == "--facts") {
        tables = ChipFactsTables::read(std::filesystem::path(args[1]));
        args.erase(args.begin(), args.begin() + 2);
        if (!tables->error.empty()) {
            std::fprintf(stderr, "chipimport: %s\n", tables->error.c_str());
            return 1;
        }
    }
    if (args.size() != 3) {
        std::fputs("usage: chipimport [--list] [--facts FACTS_DIR] GPUTILS_DIR DataChip.txt DataChip.cfg\n"
                   "       (GPUTILS_DIR holds header/ and lkr/, e.g. /usr/share/gputils;\n"
                   "        FACTS_DIR holds deviceids.txt and calibration.txt, e.g. data/chipfacts)\n",
                   stderr);
        return 2;
    }
    const ImportResult result = importChips(std::filesystem::path(args[0]));
    std::fputs(importSummary(result, listNames).c_str(), stdout);
    if (result.devicesSeen == 0) {
        std::fprintf(stderr, "chipimport: no devices in %s\n", std::string(args[0]).c_str());
        return 1;
    }
    if (!result.unreadable.empty()) return 1;

    FileSystem& fileSystem = platformFileSystem();
    const std::filesystem::path text(args[1]);
    std::vector<ChipFacts> facts;
    if (tables)
        for (const ChipRecord& record : result.records) facts.push_back(tables->factsFor(record));
    if (!writeText(fileSystem, text, writeChipDbText(result.records, facts))) {
        std::fprintf(stderr, "chipimport: cannot write %s\n", text.string().c_str());
        return 1;
    }
    const ChipDbError error = buildChipDatabase(fileSystem, text, std::filesystem::path(args[2]));
    if (!error.ok()) {
        std::fprintf(stderr, "chipimport: %s\n", error.message.c_str());
        return 1;
    }
    return 0;
}
