/*
 * Turns one device's header and linker script into a chip record, or into a reason for having
 * none. buildChip first finds the core family and its traits, then sets the memory areas from the
 * script's pages, and last writes one editor line for each option of the fields derived from the
 * header's registers. Page addresses go through wordsOf, so the areas of a byte-addressed family
 * are all counted in words. A refusal at any step returns through skip and drops what was built so
 * far.
 */
#include "chipbuilder.h"

#include <algorithm>
#include <span>
#include <vector>

#include "corefamily.h"
#include "importtext.h"
#include "optionfield.h"
#include "text/cp1251.h"
#include "text/hextext.h"

namespace {

struct Area {
    std::uint32_t start = 0;
    std::uint32_t size = 0;
};

// Word addresses of a page: PIC18 pages are bytes, two to a word.
Area wordsOf(const CodePage& page, bool byteAddressed) {
    // end is the last address of the page, not one past it, hence the + 1.
    if (!byteAddressed) return {page.start, page.end - page.start + 1};
    const std::uint32_t first = page.start / 2;
    // Bytes 300000h to 30000Dh become word 180000h and a size of 6 + 1 = 7 words.
    return {first, page.end / 2 - first + 1};
}

bool isSpecialPage(const CodePage& page) {
    const auto named = [&](std::span<const std::string_view> names) {
        return std::find(names.begin(), names.end(), page.name) != names.end();
    };
    return named(kConfigPageNames) || named(kIdPageNames) || named(kDevIdPageNames) || named(kDataPageNames);
}

// Program memory: every page below the first special one, so a calibration
// word at the top of program memory (PIC12F675's 3FFh) is read and verified
// with it, while one beside the configuration word (PIC16F690's 2008h) stays
// out.
std::optional<Area> programArea(const LinkerScript& script, bool byteAddressed) {
    // The limit needs a full pass of its own before pages are chosen, so their order in the script
    // does not matter. With no special page it stays at UINT32_MAX.
    std::uint32_t special = UINT32_MAX;
    for (const CodePage& page : script.pages)
        if (isSpecialPage(page)) special = std::min(special, page.start);
    std::optional<std::uint32_t> first;
    std::uint32_t last = 0;
    for (const CodePage& page : script.pages) {
        if (isSpecialPage(page) || page.start >= special) continue;
        first = std::min(first.value_or(page.start), page.start);
        last = std::max(last, page.end);
    }
    if (!first) return std::nullopt;
    // One span runs from the lowest start to the highest end, so a gap between pages is counted as
    // program memory.
    return wordsOf(CodePage{"", *first, last, false}, byteAddressed);
}

ChipBuild skip(SkipReason reason, std::string detail = {}) {
    ChipBuild build;
    build.reason = reason;
    build.detail = std::move(detail);
    return build;
}

}  // namespace

std::string chipNameOf(std::string_view deviceName) {
    const std::string name = importtext::upper(deviceName);
    return !name.empty() && name[0] >= '0' && name[0] <= '9' ? "PIC" + name : name;
}

std::string groupNameOf(std::string_view deviceName) {
    const std::string name = chipNameOf(deviceName);
    if (name.starts_with("PIC")) return name.substr(0, 5);
    const std::size_t letters = name.find_first_of("0123456789");
    // A name without digits gives npos here, and substr then returns it whole.
    return name.substr(0, letters);
}

ChipBuild buildChip(std::string_view deviceName, const DeviceHeader& header, const LinkerScript& script) {
    const auto family = detectFamily(deviceName, script);
    if (!family) return skip(SkipReason::kNoAreas);
    const auto traits = familyTraits(*family);
    if (!traits) return skip(SkipReason::kPic17);
    const bool anyOption = std::any_of(header.registers.begin(), header.registers.end(), [](const HeaderRegister& r) {
        return !r.groups.empty();
    });
    if (!anyOption) return skip(SkipReason::kNoOptions);
    if (header.setBitsForm) return skip(SkipReason::kSetBitsForm);

    const bool bytes = traits->byteAddressed;
    const auto program = programArea(script, bytes);
    const auto configPage = script.find(kConfigPageNames);
    if (!program || !configPage) return skip(SkipReason::kNoAreas);

    ChipRecord r;
    r.ChipName = chipNameOf(deviceName);
    r.GroupName = groupNameOf(deviceName);
    r.ProgType = traits->progType;
    r.ProgStart = program->start;
    r.ProgSize = program->size;
    r.ProgMask = traits->wordMask;
    if (const auto page = script.find(kDataPageNames)) {
        const Area data = wordsOf(*page, bytes);
        r.DataStart = data.start;
        r.DataSize = data.size;
        // Mid-range chips keep one EEPROM byte per word; PIC18 two.
        r.DataMask = bytes ? 0xFFFF : 0x00FF;
    }
    // The 8-bit sizes of the record hold every ID and device ID block gputils
    // knows (at most 8 bytes); a larger one would be cut, so it is left out.
    if (const auto page = script.find(kIdPageNames); page && wordsOf(*page, bytes).size <= 0xFF) {
        // Without a fitting page the three Id fields keep the record's defaults.
        r.IdStart = wordsOf(*page, bytes).start;
        r.IdSize = static_cast<std::uint8_t>(wordsOf(*page, bytes).size);
        r.IdMask = traits->wordMask;
    }
    if (const auto page = script.find(kDevIdPageNames); page && wordsOf(*page, bytes).size <= 0xFF) {
        r.SignStart = wordsOf(*page, bytes).start;
        r.SignSize = static_cast<std::uint8_t>(wordsOf(*page, bytes).size);
        r.SignMask = traits->wordMask;
    }
    const Area config = wordsOf(*configPage, bytes);
    // Must come before the cast to eight bits below, which would cut a larger size.
    if (config.size > 25) return skip(SkipReason::kTooManyWords, std::to_string(config.size) + " words");
    r.CfgStart = config.start;
    r.CfgSize = static_cast<std::uint8_t>(config.size);
    r.CfgMask = traits->wordMask;
    r.FunNames[0] = std::string("Стирание"_w);

    ChipBuild build;
    std::vector<OptionField> fields;
    for (const HeaderRegister& reg : header.registers) {
        // An old header names no register; its one word is the configuration memory.
        const auto address = reg.address ? reg.address
                                         : (header.registers.size() == 1 ? std::optional(configPage->start) : std::nullopt);
        // One register outside the configuration page refuses the whole chip rather than just
        // leaving its options out. The bounds are compared in the script's own units, before the
        // address is halved.
        if (!address || *address < configPage->start || *address > configPage->end)
            return skip(SkipReason::kRegisterUnplaced, reg.name);
        // Byte 300001h gives word 180000h and shift 8, the high half; byte 300000h gives the same
        // word and shift 0.
        const RegisterPlace place{bytes ? *address / 2 : *address, bytes ? static_cast<int>(*address & 1) * 8 : 0,
                                  traits->registerMask};
        DerivedFields derived = deriveOptionFields(reg, place);
        // These counts reach the caller only along with a record, as skip starts from a fresh
        // ChipBuild.
        build.emptyGroups += derived.emptyGroups;
        build.aliasGroups += derived.aliasGroups;
        for (OptionField& f : derived.fields) fields.push_back(std::move(f));
    }
    if (fields.size() > 50) return skip(SkipReason::kTooManyFields, std::to_string(fields.size()) + " fields");
    std::size_t lines = 0;
    for (const OptionField& f : fields) lines += f.options.size();
    // Guards the loop below, which advances slot with no bound of its own.
    if (lines > ChipRecord::kEditorLineCount) return skip(SkipReason::kTooManyLines, std::to_string(lines) + " options");

    std::size_t slot = 0;
    for (std::size_t n = 0; n < fields.size(); ++n) {
        const OptionField& f = fields[n];
        for (const FieldOption& option : f.options) {
            // Field 10 at address 2007h begins F0A=002007-, then come the pattern, the field name
            // and the option text. The cap of 50 fields keeps n at 31h or less, so two digits are
            // enough.
            r.EditorLines[slot++] = "F" + ValueToHex(static_cast<std::uint32_t>(n), 2) + "=" + ValueToHex(f.address, 6) +
                                    "-" + f.pattern(option) + "-" + f.name + "-" + option.text;
        }
    }
    // reason keeps its default even on success, so a caller must test record and not reason.
    build.record = std::move(r);
    return build;
}
