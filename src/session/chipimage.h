#pragma once
// The memory image of the current chip: the four area views' models and the
// configuration grid, as the image files, the state file and the device
// steps reach them. The chip record says which areas are present; an absent
// area's pointer may still be set (the windows own all five for the whole
// run) and is then never touched.

#include <array>
#include <functional>
#include <string>
#include <string_view>

struct ChipRecord;
class TMyHexArea;
class ConfigGrid;

struct ChipImage {
    // The four area views in the order a run of words is offered to them.
    enum AreaView { kProg, kData, kId, kSign, kViewCount };

    TMyHexArea* prog = nullptr;
    TMyHexArea* data = nullptr;
    TMyHexArea* id = nullptr;
    TMyHexArea* sign = nullptr;
    ConfigGrid* cfg = nullptr;

    // The four views, each null unless the chip has that area.
    std::array<TMyHexArea*, kViewCount> presentAreas(const ChipRecord& chip) const;
    // The configuration grid, or null unless the chip has the area.
    ConfigGrid* presentConfig(const ChipRecord& chip) const;
};

struct PlaceResult {
    // Some present area took every word of the text.
    bool placed = true;
    // The failing component's text; empty when nothing failed.
    std::string error;
};

struct AreaWalkResult {
    // Some present area took every word of the text.
    bool taken = false;
    // The failing component's text; empty when nothing failed.
    std::string error;
};

// One step of a walk on an area view or on the configuration grid: false when
// the component failed. allInside / outside say whether it took every word.
using AreaStep = std::function<bool(TMyHexArea& area, ChipImage::AreaView view, bool& allInside)>;
using ConfigStep = std::function<bool(ConfigGrid& grid, bool& outside)>;

// The walk every consumer of a run of words shares (loading, reading,
// verifying, blank checks): the present views in the order program, data,
// identifier, signature, then the configuration grid. The first that takes
// the whole text ends it, as does the first failure.
AreaWalkResult WalkAreas(const ChipRecord& chip, const ChipImage& image, const AreaStep& areaStep,
                         const ConfigStep& configStep);

// Sets the present areas up for the chip in the order a chip is applied
// (program, data, configuration, identifier, signature): each view blank at
// its start, size and mask, the grid with the chip's editor lines, trimmed,
// blank ones left out. A failing component's text goes to onError and the
// rest goes on; true when nothing failed.
using SetUpError = std::function<void(const std::string& text)>;
bool SetUpChipImage(const ChipRecord& chip, const ChipImage& image, const SetUpError& onError);

// Offers a run of words to the present areas in the order program, data,
// identifier, signature, configuration; the first area that takes the whole
// text ends the walk. Areas that take part of it keep that part.
PlaceResult PlaceData(const ChipRecord& chip, const ChipImage& image, std::string_view text);
