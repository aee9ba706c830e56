#include "session/chipfilter.h"

#include "text/hextext.h"

namespace {
// The form a name and a filter are compared in.
std::string searchForm(std::string_view text) { return LowerText(RemoveSpaces(text)); }
}  // namespace

bool ChipNameMatches(std::string_view name, std::string_view filter) {
    return searchForm(name).find(searchForm(filter)) != std::string::npos;
}

std::vector<std::vector<int>> MatchingChips(const std::vector<std::vector<std::string>>& groups,
                                            std::string_view filter) {
    std::vector<std::vector<int>> matches(groups.size());
    const std::string wanted = searchForm(filter);
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (std::size_t c = 0; c < groups[g].size(); ++c)
            if (searchForm(groups[g][c]).find(wanted) != std::string::npos) matches[g].push_back(static_cast<int>(c));
    return matches;
}

std::optional<ChipPlace> SingleMatch(const std::vector<std::vector<int>>& matches) {
    std::optional<ChipPlace> found;
    for (std::size_t g = 0; g < matches.size(); ++g) {
        for (const int chip : matches[g]) {
            if (found) return std::nullopt;
            found = ChipPlace{static_cast<int>(g), chip};
        }
    }
    return found;
}
