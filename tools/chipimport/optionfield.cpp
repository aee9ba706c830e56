#include "optionfield.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <string_view>

#include "optioncaption.h"
#include "text/hextext.h"

std::string OptionField::pattern(const FieldOption& option) const {
    std::string out(16, 'X');
    for (int bit = 0; bit < 16; ++bit) {
        if (bits >> bit & 1) out[static_cast<std::size_t>(15 - bit)] = (option.value >> bit & 1) ? '1' : '0';
    }
    return out;
}

namespace {

using Tokens = std::vector<std::string>;

// PIC18 registers are bytes, named CONFIG1L, CONFIG1H, ...
bool isByteRegister(std::string_view registerName) {
    return !registerName.empty() && (registerName.back() == 'L' || registerName.back() == 'H');
}

// "_OSCS_ON_1H" in register CONFIG1H -> OSCS, ON: the underscores and the
// PIC18 register suffix carry nothing for the reader.
Tokens nameTokens(std::string_view name, std::string_view registerName) {
    Tokens tokens;
    std::size_t pos = 0;
    while (pos < name.size()) {
        const std::size_t end = std::min(name.find('_', pos), name.size());
        if (end > pos) tokens.emplace_back(name.substr(pos, end - pos));
        pos = end + 1;
    }
    const std::string_view suffix = registerName.starts_with("CONFIG") ? registerName.substr(6) : std::string_view{};
    const bool byteSuffix = suffix.size() == 2 && isByteRegister(suffix);
    if (byteSuffix && tokens.size() > 1 && tokens.back() == suffix) tokens.pop_back();
    return tokens;
}

std::string join(Tokens::const_iterator first, Tokens::const_iterator last, std::string_view separator) {
    std::string out;
    for (auto it = first; it != last; ++it) {
        if (!out.empty()) out += separator;
        out += *it;
    }
    return out;
}

struct NamedOption {
    const HeaderOption* header;
    Tokens tokens;
    std::string valueName;  // the tokens that are not the field name
};

// The PIC18C headers number the configuration bytes in the names instead
// (_CP_ON_0, _OSCS_ON_1): a number that ends every name of a group says
// nothing about the option either.
void dropByteNumber(std::vector<NamedOption>& options) {
    if (options.size() < 2 || options.front().tokens.empty()) return;
    const std::string last = options.front().tokens.back();
    const bool number = std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; });
    const bool shared = std::all_of(options.begin(), options.end(), [&](const NamedOption& o) {
        return o.tokens.size() > 1 && o.tokens.back() == last;
    });
    if (!number || !shared) return;
    for (NamedOption& o : options) o.tokens.pop_back();
}

// The field name is what the option names share: the leading tokens
// (FOSC_LP, FOSC_XT -> FOSC) or else the trailing ones (LP_OSC, XT_OSC ->
// OSC). The rest of each name tells the option.
std::string nameField(std::vector<NamedOption>& options) {
    const Tokens& first = options.front().tokens;
    std::size_t prefix = first.size();
    std::size_t suffix = first.size();
    for (const NamedOption& o : options) {
        const auto p = std::mismatch(first.begin(), first.end(), o.tokens.begin(), o.tokens.end());
        prefix = std::min(prefix, static_cast<std::size_t>(p.first - first.begin()));
        const auto s = std::mismatch(first.rbegin(), first.rend(), o.tokens.rbegin(), o.tokens.rend());
        suffix = std::min(suffix, static_cast<std::size_t>(s.first - first.rbegin()));
    }
    // A lone option, or names of which one is the other's start, would leave
    // an option without a name of its own: keep its last token for it.
    const auto fits = [&](std::size_t shared) {
        return std::all_of(options.begin(), options.end(), [&](const NamedOption& o) { return o.tokens.size() > shared; });
    };
    while (prefix > 0 && !fits(prefix)) --prefix;
    while (suffix > 0 && !fits(suffix)) --suffix;
    std::string name;
    if (prefix > 0) {
        name = join(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(prefix), "_");
        for (NamedOption& o : options)
            o.valueName = join(o.tokens.begin() + static_cast<std::ptrdiff_t>(prefix), o.tokens.end(), " ");
    } else if (suffix > 0) {
        name = join(first.end() - static_cast<std::ptrdiff_t>(suffix), first.end(), "_");
        for (NamedOption& o : options)
            o.valueName = join(o.tokens.begin(), o.tokens.end() - static_cast<std::ptrdiff_t>(suffix), " ");
    } else {
        name = first.empty() ? std::string("CONFIG") : first.front();
        for (NamedOption& o : options) o.valueName = join(o.tokens.begin(), o.tokens.end(), " ");
    }
    if (name.size() > kMaxFieldNameLength) name.resize(kMaxFieldNameLength);
    return name;
}

// Short captions (optionCaption) where they stay apart; else the options'
// own names; else those names, cut to leave room, numbered. The header's
// comment is each option's description.
void nameOptions(OptionField& field, const std::vector<NamedOption>& options) {
    const std::size_t room = kNameAndTextLength - field.name.size();
    for (std::size_t k = 0; k < options.size(); ++k) {
        const std::string& comment = options[k].header->comment;
        field.options[k].description = comment.empty() ? options[k].valueName : comment;
    }
    const auto textAt = [&](const NamedOption& o, int level) -> std::string {
        if (level == 0) return optionCaption(o.valueName, o.header->comment, room);
        return o.valueName.size() <= room ? o.valueName : std::string();
    };
    for (int level = 0; level < 2; ++level) {
        std::set<std::string> seen;
        bool distinct = true;
        for (std::size_t k = 0; k < options.size() && distinct; ++k) {
            const std::string text = textAt(options[k], level);
            distinct = !text.empty() && seen.insert(text).second;
            field.options[k].text = text;
        }
        if (distinct) return;
    }
    for (std::size_t k = 0; k < options.size(); ++k) {
        const std::string number = " " + std::to_string(k + 1);
        field.options[k].text = options[k].valueName.substr(0, room - number.size()) + number;
    }
}

std::uint16_t clearedBits(const HeaderOption& option, std::uint16_t mask) {
    return static_cast<std::uint16_t>(mask & ~option.value);
}

// An old header lists every option of a register in one run (and a few
// sections hold several fields without a blank line between them): options
// that clear a common bit belong to one field, and an option that clears
// none (the all-ones default such as _CP_OFF, _RC_OSC) joins the field whose
// names begin or end as its own, or the only field there is.
std::vector<std::vector<HeaderOption>> splitByBits(const std::vector<HeaderOption>& all, std::uint16_t mask,
                                                   std::string_view registerName) {
    std::vector<std::size_t> parent(all.size());
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    const auto root = [&](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (clearedBits(all[i], mask) & clearedBits(all[j], mask)) parent[root(i)] = root(j);
        }
    }
    std::vector<Tokens> tokens;
    for (const HeaderOption& o : all) tokens.push_back(nameTokens(o.name, registerName));
    std::vector<std::size_t> roots;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (clearedBits(all[i], mask) != 0 && std::find(roots.begin(), roots.end(), root(i)) == roots.end())
            roots.push_back(root(i));
    }
    const auto joinByName = [&](std::size_t i, bool atFront) {
        for (std::size_t j = 0; j < all.size(); ++j) {
            if (clearedBits(all[j], mask) == 0 || tokens[i].empty() || tokens[j].empty()) continue;
            if (atFront ? tokens[j].front() == tokens[i].front() : tokens[j].back() == tokens[i].back()) {
                parent[i] = root(j);
                return true;
            }
        }
        return false;
    };
    std::vector<bool> placed(all.size(), true);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (clearedBits(all[i], mask) != 0) continue;
        if (joinByName(i, true) || joinByName(i, false)) continue;
        if (roots.size() == 1) parent[i] = roots.front();
        else placed[i] = false;
    }
    std::vector<std::vector<HeaderOption>> groups(roots.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto it = std::find(roots.begin(), roots.end(), root(i));
        if (placed[i] && it != roots.end()) groups[static_cast<std::size_t>(it - roots.begin())].push_back(all[i]);
    }
    return groups;
}

// A group whose names share neither their first nor their last word, and
// whose options clear bits that no option clears together, holds several
// fields (p16c61.inc lists CP, PWRTE, WDT and the oscillator in one run).
// Names that share a word keep a group whole even so: SOSCSEL's values 01,
// 10 and 11 clear bits that never meet.
bool holdsSeveralFields(const std::vector<HeaderOption>& group, std::uint16_t mask, std::string_view registerName) {
    std::set<std::string> firsts;
    std::set<std::string> lasts;
    for (const HeaderOption& o : group) {
        const Tokens t = nameTokens(o.name, registerName);
        if (t.empty()) continue;
        firsts.insert(t.front());
        lasts.insert(t.back());
    }
    return firsts.size() > 1 && lasts.size() > 1 && splitByBits(group, mask, registerName).size() > 1;
}

bool sameField(const OptionField& a, const OptionField& b) {
    if (a.address != b.address || a.bits != b.bits || a.options.size() != b.options.size()) return false;
    return std::is_permutation(a.options.begin(), a.options.end(), b.options.begin(),
                               [](const FieldOption& x, const FieldOption& y) { return x.value == y.value; });
}

}  // namespace

DerivedFields deriveOptionFields(const HeaderRegister& reg, const RegisterPlace& place) {
    const std::uint16_t mask = place.registerMask;
    std::vector<std::vector<HeaderOption>> groups;
    for (const auto& group : reg.groups) {
        if (reg.grouped && !holdsSeveralFields(group, mask, reg.name)) {
            groups.push_back(group);
            continue;
        }
        for (auto& part : splitByBits(group, mask, reg.name)) groups.push_back(std::move(part));
    }
    DerivedFields result;
    for (const auto& group : groups) {
        std::vector<NamedOption> options;
        std::set<std::uint16_t> values;
        std::uint16_t bits = 0;
        for (const HeaderOption& o : group) {
            const auto value = static_cast<std::uint16_t>(o.value & mask);
            if (!values.insert(value).second) continue;
            options.push_back({&o, nameTokens(o.name, reg.name), {}});
            bits |= clearedBits(o, mask);
        }
        if (bits == 0) {
            ++result.emptyGroups;
            continue;
        }
        if (isByteRegister(reg.name)) dropByteNumber(options);
        OptionField field;
        field.name = nameField(options);
        field.address = place.wordAddress;
        field.bits = static_cast<std::uint16_t>(bits << place.shift);
        for (const NamedOption& o : options)
            field.options.push_back({static_cast<std::uint16_t>((o.header->value & bits) << place.shift), {}, {}});
        nameOptions(field, options);
        const bool repeated = std::any_of(result.fields.begin(), result.fields.end(),
                                          [&](const OptionField& f) { return sameField(f, field); });
        if (repeated) {
            ++result.aliasGroups;
            continue;
        }
        result.fields.push_back(std::move(field));
    }
    return result;
}
