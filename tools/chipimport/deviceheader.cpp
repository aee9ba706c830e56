#include "deviceheader.h"

#include <map>
#include <utility>

#include "importtext.h"
#include "text/hextext.h"

namespace {

struct Equate {
    std::string_view name;
    std::uint32_t value = 0;
    std::string_view comment;
};

// "NAME EQU H'1234' ; comment"
std::optional<Equate> readEquate(std::string_view line) {
    std::string_view comment;
    if (const std::size_t semicolon = line.find(';'); semicolon != std::string_view::npos) {
        comment = line.substr(semicolon + 1);
        line = line.substr(0, semicolon);
    }
    const std::vector<std::string_view> words = importtext::splitWords(line);
    if (words.size() != 3 || !importtext::equalsNoCase(words[1], "EQU")) return std::nullopt;
    const auto value = importtext::parseHeaderHex(words[2]);
    if (!value) return std::nullopt;
    return Equate{words[0], *value, comment};
}

// Option texts go into Windows-1251 records; gputils writes its comments in
// ASCII, and anything else (a tab, a stray byte) becomes a plain character.
std::string printableText(std::string_view text) {
    std::string out = TrimSpaces(text);
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\t') c = ' ';
        else if (b < 0x20 || b >= 0x7F) c = '?';
    }
    return out;
}

// ";----- CONFIG1H Options ------" names register CONFIG1H; other section
// banners (";----- DEVID Equates ---") end the options.
std::optional<std::string> optionsSection(std::string_view line) {
    const std::size_t title = line.find_first_not_of(";-");
    if (title == std::string_view::npos) return std::nullopt;
    const std::vector<std::string_view> words = importtext::splitWords(line.substr(title));
    if (words.size() >= 2 && words[1] == "Options") return std::string(words[0]);
    return std::nullopt;
}

// ";   CONFIG1L        300000h", the banner's table of register addresses.
std::optional<std::pair<std::string, std::uint32_t>> tableEntry(std::string_view line) {
    if (!line.starts_with(';')) return std::nullopt;
    const std::vector<std::string_view> words = importtext::splitWords(line.substr(1));
    if (words.size() != 2 || !words[0].starts_with("CONFIG") || words[1].size() < 2 || words[1].back() != 'h')
        return std::nullopt;
    const std::string_view digits = words[1].substr(0, words[1].size() - 1);
    const auto value = importtext::parseNumber("0x" + std::string(digits));
    if (!value) return std::nullopt;
    return std::pair{std::string(words[0]), *value};
}

bool isRegisterAddress(std::string_view name) { return name.starts_with("_CONFIG"); }
// Addresses of the ID locations and device ID words, never options.
bool isLocationAddress(std::string_view name) { return name.starts_with("_IDLOC") || name.starts_with("_DEVID"); }

}  // namespace

DeviceHeader DeviceHeader::parse(std::string_view text) {
    DeviceHeader header;
    // The banner's table names the registers as the option sections do;
    // the _CONFIG equates of some old PIC18 headers number them otherwise
    // (_CONFIG0 for CONFIG1L), so the table wins.
    std::map<std::string, std::uint32_t, std::less<>> table;
    std::map<std::string, std::uint32_t, std::less<>> addresses;
    bool inConfiguration = false;
    bool sawSection = false;
    HeaderRegister* current = nullptr;
    std::vector<HeaderOption> run;
    const auto closeRun = [&] {
        if (current && !run.empty()) current->groups.push_back(std::move(run));
        run.clear();
    };

    for (std::string_view line : importtext::splitLines(text)) {
        const std::string trimmed = TrimSpaces(line);
        if (!inConfiguration) {
            inConfiguration = trimmed.find("Configuration Bits") != std::string::npos;
            continue;
        }
        if (trimmed.starts_with(";-----")) {
            closeRun();
            sawSection = true;
            const auto section = optionsSection(trimmed);
            current = nullptr;
            if (section) {
                header.registers.push_back({*section, std::nullopt, {}, true});
                current = &header.registers.back();
            }
            continue;
        }
        if (trimmed.starts_with(";Configuration Byte") && trimmed.ends_with("Options")) header.setBitsForm = true;
        if (const auto entry = tableEntry(trimmed); entry && !sawSection) {
            table.insert(*entry);
            continue;
        }
        const auto equate = trimmed.starts_with(';') ? std::nullopt : readEquate(trimmed);
        if (!equate) {
            closeRun();
            continue;
        }
        if (isRegisterAddress(equate->name) && !current) {
            addresses.emplace(std::string(equate->name.substr(1)), equate->value);
            continue;
        }
        if (isLocationAddress(equate->name)) continue;
        if (!current && !sawSection) {
            // An old header: the options follow the banner directly.
            header.registers.push_back({"CONFIG", std::nullopt, {}, false});
            current = &header.registers.back();
        }
        if (current) run.push_back({std::string(equate->name), equate->value, printableText(equate->comment)});
    }
    closeRun();

    for (HeaderRegister& reg : header.registers) {
        if (const auto it = table.find(reg.name); it != table.end()) reg.address = it->second;
        else if (const auto it2 = addresses.find(reg.name); it2 != addresses.end()) reg.address = it2->second;
        if (!reg.grouped && reg.groups.size() > 1) {
            // Breaks between an old header's lines carry no meaning.
            std::vector<HeaderOption> all;
            for (auto& group : reg.groups) all.insert(all.end(), group.begin(), group.end());
            reg.groups = {std::move(all)};
        }
    }
    return header;
}
