/*
 * Reads the CODEPAGE lines of a linker script into a list of pages, in file order. Each line loses
 * its comment, is split into words and then either changes the stack of open conditional blocks
 * or, when every open block is taken, may add a page. Other keywords are ignored.
 */
#include "linkerscript.h"

#include <algorithm>

#include "importtext.h"

namespace {

// The value of KEY=value in a CODEPAGE line; an empty view when absent.
std::string_view attribute(const std::vector<std::string_view>& words, std::string_view key) {
    for (std::string_view w : words) {
        // The length test comes first, so that w[key.size()] exists. The '=' must follow the key
        // directly: START matches "START=0x0" but not "STARTUP=1".
        if (w.size() > key.size() && w[key.size()] == '=' && importtext::equalsNoCase(w.substr(0, key.size()), key))
            return w.substr(key.size() + 1);
    }
    return {};
}

}  // namespace

LinkerScript LinkerScript::parse(std::string_view text) {
    LinkerScript script;
    // One flag per open #IFDEF: whether its current branch is taken. No symbol
    // is defined, so the #IFDEF branch is skipped and its #ELSE taken.
    std::vector<bool> branches;
    // With no block open the stack is empty and all_of gives true, so lines outside blocks count.
    const auto active = [&] { return std::all_of(branches.begin(), branches.end(), [](bool b) { return b; }); };
    for (std::string_view line : importtext::splitLines(text)) {
        if (const std::size_t comment = line.find("//"); comment != std::string_view::npos) line = line.substr(0, comment);
        const std::vector<std::string_view> words = importtext::splitWords(line);
        if (words.empty()) continue;
        const std::string_view keyword = words[0];
        // Conditionals are followed inside skipped blocks too; otherwise an inner #FI would close
        // the outer block.
        if (importtext::equalsNoCase(keyword, "#IFDEF") || importtext::equalsNoCase(keyword, "#IFNDEF")) {
            branches.push_back(importtext::equalsNoCase(keyword, "#IFNDEF"));
        } else if (importtext::equalsNoCase(keyword, "#ELSE")) {
            if (!branches.empty()) branches.back() = !branches.back();
        } else if (importtext::equalsNoCase(keyword, "#FI")) {
            if (!branches.empty()) branches.pop_back();
        } else if (active() && importtext::equalsNoCase(keyword, "CODEPAGE")) {
            const auto start = importtext::parseNumber(attribute(words, "START"));
            const auto end = importtext::parseNumber(attribute(words, "END"));
            std::string name(attribute(words, "NAME"));
            // An absent attribute reads as empty text, which parseNumber refuses, so a line
            // lacking START or END is dropped here.
            if (!start || !end || *end < *start || name.empty()) continue;
            if (name.front() == '.') name.erase(0, 1);
            const bool isProtected = std::any_of(words.begin(), words.end(), [](std::string_view w) {
                return importtext::equalsNoCase(w, "PROTECTED");
            });
            script.pages.push_back({importtext::lower(name), *start, *end, isProtected});
        }
    }
    return script;
}

// The order of the pages decides, not that of names. The comparison is exact, so names must be in
// lower case without the leading dot, as parse stores them.
std::optional<CodePage> LinkerScript::find(std::span<const std::string_view> names) const {
    for (const CodePage& page : pages) {
        if (std::find(names.begin(), names.end(), page.name) != names.end()) return page;
    }
    return std::nullopt;
}
