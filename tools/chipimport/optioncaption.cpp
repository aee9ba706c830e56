/*
 * Turns an option's value name and comment into a caption that fits its editor line. optionCaption
 * asks onOffCaption for an on/off word and commentFigures for the figures in the comment, then
 * lists candidate captions, best first. The first that fits the room is returned whole; none is
 * ever cut, and an empty result leaves the fallback to the caller.
 */
#include "optioncaption.h"

#include <algorithm>
#include <regex>
#include <vector>

#include "text/cp1251.h"
#include "text/hextext.h"

namespace {
// A value name that is a number (_WDTPS_32768, _BORV_19, _WDTPS_32K) says
// less than the figures of its comment (1:32768, 1.9V).
bool isNumber(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || c == 'K'; });
}

std::string matched(const std::smatch& match, std::size_t index) { return match[index].matched ? match[index].str() : ""; }
}  // namespace

std::string_view onOffCaption(std::string_view valueName) {
    for (const std::string_view on : {"ON", "EN", "ENABLE", "ENABLED"})
        if (valueName == on) return "Вкл"_w;
    for (const std::string_view off : {"OFF", "DIS", "DISABLE", "DISABLED"})
        if (valueName == off) return "Выкл"_w;
    return {};
}

std::string commentFigures(std::string_view comment) {
    // match keeps iterators into this copy, so it must live until the last match is read.
    const std::string text(comment);
    std::smatch match;
    // The patterns run from ratio to voltage and the first hit wins: "1:128 at 4 MHz" yields
    // "1:128".
    static const std::regex ratio(R"(\b1:\d+\b)");
    if (std::regex_search(text, match, ratio)) return match.str();
    static const std::regex range(R"(\b([0-9A-Fa-f]+)h\s*(?:to|-)\s*([0-9A-Fa-f]+)h\b)");
    if (std::regex_search(text, match, range)) return match[1].str() + "h-" + match[2].str() + "h";
    static const std::regex frequency(R"((\d+(?:\.\d+)?)(?:\s*(?:-|to)\s*(\d+(?:\.\d+)?))?\s*([kKM])Hz)");
    if (std::regex_search(text, match, frequency)) {
        const std::string upper = matched(match, 2);
        const std::string unit = match[3].str() == "M" ? "MHz" : "kHz";
        return match[1].str() + (upper.empty() ? "" : "-" + upper) + " " + unit;
    }
    static const std::regex voltage(R"((\d+(?:\.\d+)?)\s*V\b)");
    if (std::regex_search(text, match, voltage)) return match[1].str() + "V";
    return {};
}

std::string optionCaption(std::string_view valueName, std::string_view comment, std::size_t room) {
    const std::string_view onOff = onOffCaption(valueName);
    const std::string figures = commentFigures(comment);
    std::vector<std::string> candidates;
    if (!onOff.empty()) {
        // This is the sole candidate, so figures in the comment of an on/off option never reach
        // its caption.
        candidates.emplace_back(onOff);
    } else if (figures.empty()) {
        candidates.emplace_back(valueName);
    } else if (isNumber(valueName) || figures.starts_with("1:")) {
        // A ratio says all a prescaler's option names (WDTPS 128, WDTCPS0).
        candidates = {figures, std::string(valueName)};
    } else {
        // The name leads; the figures follow unless it holds them already.
        const bool named = LowerText(RemoveSpaces(valueName)).find(LowerText(RemoveSpaces(figures))) != std::string::npos;
        // HS with "4-20 MHz" gives "HS 4-20 MHz", 11 characters; with room for 10 it falls back to
        // "HS".
        candidates = {named ? std::string(valueName) : std::string(valueName) + " " + figures, std::string(valueName),
                      figures};
    }
    for (const std::string& caption : candidates)
        if (!caption.empty() && caption.size() <= room) return caption;
    return {};
}
