/*
 * Reads two text tables about chips, one of device IDs and one of calibration words, and picks
 * from them the facts that fit a given chip record. read loads both files and hands their text to
 * parse, which checks the lines through eachRow and a callback per table; factsFor then looks rows
 * up by ChipName. Failure travels as text in error, with file and line for a bad row. Rows stored
 * before the fault stay in the tables, so error must be looked at before factsFor is used.
 */
#include "chipfactstables.h"

#include <fstream>
#include <sstream>

#include "text/hextext.h"

namespace {
// Runs of spaces and tabs count as one break, so a cell can neither be empty nor hold a space; the
// tables write - for nothing.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string field; in >> field;) fields.push_back(field);
    return fields;
}

// A lone - is an empty list, and empty items vanish: a,,b gives a and b.
std::vector<std::string> listOf(const std::string& field) {
    std::vector<std::string> items;
    if (field == "-") return items;
    std::istringstream in(field);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) items.push_back(item);
    return items;
}

std::optional<std::uint32_t> hexOf(const std::string& field, std::uint32_t limit) {
    const ParsedValue parsed = HexToValue(field);
    // HexToValue reads empty text as 0 without an error, so emptiness is tested apart; a range
    // written 3FF- has such an empty end.
    if (field.empty() || parsed.error || parsed.value > limit) return std::nullopt;
    return parsed.value;
}

// Calls row(fields, fault) for each table line; the first fault ends it.
template <class Row>
std::string eachRow(std::string_view text, std::string_view name, std::size_t columns, Row row) {
    std::istringstream in{std::string(text)};
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines are counted too, so the number in a fault is the line's place in
        // the file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> fields = fieldsOf(line);
        if (fields.empty() || fields[0][0] == '#') continue;
        const std::string where = std::string(name) + ":" + std::to_string(number) + ": ";
        // A # after the data starts no comment: its words count as columns.
        if (fields.size() != columns)
            return where + std::to_string(fields.size()) + " columns, not " + std::to_string(columns);
        if (std::string fault = row(fields); !fault.empty()) return where + fault;
    }
    return {};
}

std::string readFile(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be read";
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

ChipFactsTables ChipFactsTables::read(const std::filesystem::path& folder) {
    std::string error;
    const std::string ids = readFile(folder / "deviceids.txt", error);
    // Skipped after a failure, so the first file's error is the one reported.
    const std::string calibration = error.empty() ? readFile(folder / "calibration.txt", error) : std::string();
    if (!error.empty()) {
        ChipFactsTables failed;
        failed.error = error;
        return failed;
    }
    return parse(ids, calibration, (folder / "deviceids.txt").string(), (folder / "calibration.txt").string());
}

ChipFactsTables ChipFactsTables::parse(std::string_view deviceIds, std::string_view calibration,
                                       std::string_view deviceIdsName, std::string_view calibrationName) {
    ChipFactsTables tables;
    tables.error = eachRow(deviceIds, deviceIdsName, 7, [&tables](const std::vector<std::string>& f) -> std::string {
        DeviceIdRow row{f[0], f[1], std::nullopt, 0, f[2] == "?", listOf(f[4]), f[5], listOf(f[6])};
        // Both - and ? leave id unset and the mask column unread; ? also sets the row's flag.
        if (f[2] != "-" && f[2] != "?") {
            const std::optional<std::uint32_t> id = hexOf(f[2], 0xFFFF);
            const std::optional<std::uint32_t> mask = hexOf(f[3], 0xFFFF);
            if (!id || !mask || *mask == 0) return "device ID and mask must be hex words";
            // ID 1046h under mask 3FF0h leaves 6 over and is refused, for a reading with that mask
            // applied could never equal it; 1040h passes.
            if ((*id & ~*mask) != 0) return "device ID " + f[2] + " has bits outside its mask " + f[3];
            row.id = static_cast<std::uint16_t>(*id);
            row.mask = static_cast<std::uint16_t>(*mask);
        }
        // One row per chip here, while the calibration table takes several for the same chip.
        if (!tables.deviceIds.emplace(row.chip, row).second) return row.chip + " listed twice";
        return {};
    });
    if (!tables.error.empty()) return tables;
    tables.error = eachRow(calibration, calibrationName, 8, [&tables](const std::vector<std::string>& f) -> std::string {
        const std::size_t dash = f[1].find('-');
        const std::optional<std::uint32_t> address = hexOf(f[1].substr(0, dash), 0xFFFFFF);
        // A single address is a range of one: 3FF gives length 1, 2008-200A gives 3. A reversed
        // range is refused below, since the unsigned length would wrap.
        const std::optional<std::uint32_t> last =
            dash == std::string::npos ? address : hexOf(f[1].substr(dash + 1), 0xFFFFFF);
        const std::optional<std::uint32_t> mask = hexOf(f[3], 0xFFFF);
        if (!address || !last || *last < *address || !mask) return "address (or range a-b) and mask must be hex";
        if (f[2] != "retlw" && f[2] != "movlw" && f[2] != "word" && f[2] != "bits")
            return "kind must be retlw, movlw, word or bits, not " + f[2];
        if (f[4] != "yes" && f[4] != "no") return "ERASE_CLEARS must be yes or no";
        CalibrationRow row{f[0], *address, *last - *address + 1, f[2], static_cast<std::uint16_t>(*mask),
                           f[4] == "yes", std::nullopt, f[6], listOf(f[7])};
        if (f[5] != "-") {
            row.backup = hexOf(f[5], 0xFFFFFF);
            if (!row.backup) return "backup address must be hex or -";
        }
        tables.calibration.emplace(row.chip, row);
        return {};
    });
    return tables;
}

ChipFacts ChipFactsTables::factsFor(const ChipRecord& chip) const {
    ChipFacts facts;
    // A row without a known ID is treated like no row, and both ID facts keep their defaults.
    if (const auto found = deviceIds.find(chip.ChipName); found != deviceIds.end() && found->second.id) {
        facts.deviceId = found->second.id;
        facts.deviceIdMask = found->second.mask;
    }
    const auto [first, last] = calibration.equal_range(chip.ChipName);
    for (auto it = first; it != last; ++it) {
        const CalibrationRow& row = it->second;
        // The start is compared first because the unsigned difference would wrap for an address
        // below it. With ProgStart 0 and ProgSize 400h, 3FFh is inside and 400h is not. Rows of
        // kind word match neither this test nor the next and yield no fact.
        const bool programWord = (row.kind == "retlw" || row.kind == "movlw") && chip.hasProgArea() &&
                                 row.address >= chip.ProgStart && row.address - chip.ProgStart < chip.ProgSize;
        if (programWord && row.eraseClears && !facts.calibrationWord) facts.calibrationWord = row.address;
        const bool configBits = row.kind == "bits" && chip.hasCfgArea() && row.address >= chip.CfgStart &&
                                row.address - chip.CfgStart < chip.CfgSize;
        // The first fitting row wins, and address and mask are taken from that same row so that
        // they belong together.
        if (configBits && !facts.factoryBitsWord) {
            facts.factoryBitsWord = row.address;
            facts.factoryBitsMask = row.mask;
        }
    }
    return facts;
}
