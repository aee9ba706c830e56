/*
 * Pairs each device's linker script with its processor header, parses both and has buildChip turn
 * the pair into a record. The listing is keyed by device name and importChips walks it once, so a
 * device ends in exactly one of records, skipped or unreadable, and the three add up to
 * devicesSeen. One device that fails does not stop the rest. The summary is made from the finished
 * result alone and reads no files.
 */
#include "chipimporter.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include "chipbuilder.h"
#include "deviceheader.h"
#include "linkerscript.h"

namespace fs = std::filesystem;

namespace {

// None when the file cannot be opened; an empty file gives an empty text instead. Binary mode
// leaves line ends as stored, and splitLines later drops the CR.
std::optional<std::string> readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

struct DeviceFiles {
    std::optional<fs::path> header;
    std::optional<fs::path> script;
};

std::map<std::string, DeviceFiles> listDevices(const fs::path& dir) {
    std::map<std::string, DeviceFiles> devices;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir / "lkr", error)) {
        const std::string file = entry.path().filename().string();
        if (file.ends_with("_g.lkr")) devices[file.substr(0, file.size() - 6)].script = entry.path();
    }
    // The scripts have to be listed before this loop, because the name chosen for a header depends
    // on which scripts are already in the map. A folder that cannot be opened sets error and gives
    // no entries, so a wrong path shows up as zero devices seen.
    for (const auto& entry : fs::directory_iterator(dir / "header", error)) {
        const std::string file = entry.path().filename().string();
        if (!file.starts_with("p") || !file.ends_with(".inc")) continue;
        const std::string stem = file.substr(0, file.size() - 4);
        // ps500.inc belongs to ps500_g.lkr, p16f84a.inc to 16f84a_g.lkr.
        const std::string name = devices.contains(stem) ? stem : stem.substr(1);
        devices[name].header = entry.path();
    }
    return devices;
}

bool recordOrder(const ChipRecord& a, const ChipRecord& b) {
    return std::tie(a.GroupName, a.ChipName) < std::tie(b.GroupName, b.ChipName);
}

}  // namespace

std::size_t ImportResult::skippedCount() const {
    std::size_t n = 0;
    for (const auto& [reason, names] : skipped) n += names.size();
    return n;
}

ImportResult importChips(const fs::path& gputilsDir) {
    ImportResult result;
    for (const auto& [name, files] : listDevices(gputilsDir)) {
        ++result.devicesSeen;
        const std::string chip = chipNameOf(name);
        if (!files.header) {
            result.skipped[SkipReason::kNoHeader].push_back(chip);
            continue;
        }
        if (!files.script) {
            result.skipped[SkipReason::kNoLinkerScript].push_back(chip);
            continue;
        }
        const auto headerText = readWhole(*files.header);
        const auto scriptText = readWhole(*files.script);
        if (!headerText || !scriptText) {
            // One file is named per device: the header if it failed, even when the script failed
            // too.
            result.unreadable.push_back((headerText ? *files.script : *files.header).string());
            continue;
        }
        ChipBuild build = buildChip(name, DeviceHeader::parse(*headerText), LinkerScript::parse(*scriptText));
        if (!build.record) {
            result.skipped[build.reason].push_back(build.detail.empty() ? chip : chip + " (" + build.detail + ")");
            continue;
        }
        // Both counts cover imported chips only, since a skipped one has already left the loop.
        result.emptyGroups += build.emptyGroups;
        result.aliasGroups += build.aliasGroups;
        result.records.push_back(std::move(*build.record));
    }
    // The map hands out devices in name order, and the stable sort keeps that order for records
    // equal in group and name, so the order of the folder listing never shows in the result.
    std::stable_sort(result.records.begin(), result.records.end(), recordOrder);
    return result;
}

std::string importSummary(const ImportResult& result, bool listNames) {
    std::ostringstream out;
    out << "devices seen: " << result.devicesSeen << "\n"
        << "imported: " << result.records.size() << "\n"
        << "skipped: " << result.skippedCount() << "\n";
    // Reasons print in the order of kAllSkipReasons, not of the map. A reason missing from that
    // list would still count in the total above but get no line here.
    for (SkipReason reason : kAllSkipReasons) {
        const auto it = result.skipped.find(reason);
        if (it == result.skipped.end()) continue;
        out << "  " << it->second.size() << "  " << skipReasonText(reason) << "\n";
        if (!listNames) continue;
        for (const std::string& name : it->second) out << "      " << name << "\n";
    }
    if (!result.unreadable.empty()) {
        out << "unreadable files: " << result.unreadable.size() << "\n";
        for (const std::string& file : result.unreadable) out << "  " << file << "\n";
    }
    out << "option groups left out: " << result.emptyGroups << " that set no bit, " << result.aliasGroups
        << " that repeat another under other names\n";
    return out.str();
}
