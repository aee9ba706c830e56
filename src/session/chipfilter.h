#pragma once
// Finding a chip by a part of its name among the hundreds of the chip
// database (PIC16 alone has some three hundred): "877" finds PIC16F877,
// PIC16F877A and PIC16LF877A in whatever group they are. The chip selection
// dialog and brisel18-cli's "chips" narrow their lists with it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A chip by its positions in the database's lists.
struct ChipPlace {
    int group = -1;
    int chip = -1;
    friend bool operator==(const ChipPlace&, const ChipPlace&) = default;
};

// filter (Windows-1251) is a part of name: letters compared without regard
// to case (Latin and Cyrillic), spaces ignored in both. Every name holds the
// empty filter.
bool ChipNameMatches(std::string_view name, std::string_view filter);

// The chips of every group whose names hold filter: for each group (in
// order), the positions of its matching chips in that group's own list.
// groups[g] is the list of chip names of group g.
std::vector<std::vector<int>> MatchingChips(const std::vector<std::vector<std::string>>& groups,
                                            std::string_view filter);

// The one chip that matches, when exactly one does.
std::optional<ChipPlace> SingleMatch(const std::vector<std::vector<int>>& matches);
