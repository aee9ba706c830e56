/*
 * Picks out the selected options that protect a chip, judging by the field's name and the bits the
 * option clears, and joins them into one line of text.
 */
#include "config/protection.h"

#include "config/configgrid.h"
#include "text/hextext.h"

namespace {
constexpr std::size_t kLongestProtectionName = 4;
}  // namespace

bool IsProtectionField(const std::string& name) {
    const std::string upper = [&] {
        std::string out;
        for (const char c : name) out += UpperChar(c);
        return out;
    }();
    return upper.size() <= kLongestProtectionName && upper.starts_with("CP");
}

std::vector<ProtectionChoice> ProtectingOptions(const ConfigGrid& grid) {
    std::vector<ProtectionChoice> found;
    for (int n = 0; n < ConfigGrid::kFieldCount; ++n) {
        const ConfigField& field = grid.field(n);
        const int option = field.selected();
        // A negative option means no selection and must be ruled out before it serves as an index
        // below.
        if (!field.hasOptions() || option < 0 || !IsProtectionField(TrimSpaces(field.caption()))) continue;
        // Bits outside the keep mask are the ones the option fixes. Keep mask FFCFh gives 0030h:
        // set bits 0010h leave a fixed bit at 0 and protect, 0030h does not.
        const auto fixed = static_cast<std::uint16_t>(~field.keepMask(option));
        if ((field.setBits(option) & fixed) == fixed) continue;
        found.push_back({field.caption(), field.options()[static_cast<std::size_t>(option)]});
    }
    return found;
}

std::string ProtectionList(const std::vector<ProtectionChoice>& choices) {
    std::string list;
    for (const ProtectionChoice& choice : choices) {
        if (!list.empty()) list += ", ";
        list += choice.field + ": " + choice.option;
    }
    return list;
}
