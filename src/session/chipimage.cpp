#include "session/chipimage.h"

#include "chipdb/chiprecord.h"
#include "config/configgrid.h"
#include "image/tmyhexarea.h"
#include "text/cp1251.h"
#include "text/hextext.h"

#include <vector>

namespace {
std::string errorOf(const std::string& componentText) {
    return componentText.empty() ? std::string("Непредвиденная ошибка при обработке данных"_w) : componentText;
}
}  // namespace

std::array<TMyHexArea*, ChipImage::kViewCount> ChipImage::presentAreas(const ChipRecord& chip) const {
    return {chip.hasProgArea() ? prog : nullptr, chip.hasDataArea() ? data : nullptr, chip.hasIdArea() ? id : nullptr,
            chip.hasSignArea() ? sign : nullptr};
}

ConfigGrid* ChipImage::presentConfig(const ChipRecord& chip) const { return chip.hasCfgArea() ? cfg : nullptr; }

bool SetUpChipImage(const ChipRecord& chip, const ChipImage& image, const SetUpError& onError) {
    bool ok = true;
    auto setUp = [&](TMyHexArea* area, std::uint32_t start, std::uint32_t size, std::uint16_t mask) {
        if (area == nullptr ||
            area->mySetArea(static_cast<std::int32_t>(start), static_cast<std::int32_t>(size), mask))
            return;
        ok = false;
        onError(area->prStError());
    };
    const auto areas = image.presentAreas(chip);
    setUp(areas[ChipImage::kProg], chip.ProgStart, chip.ProgSize, chip.ProgMask);
    setUp(areas[ChipImage::kData], chip.DataStart, chip.DataSize, chip.DataMask);
    if (ConfigGrid* cfg = image.presentConfig(chip)) {
        std::vector<std::string> lines;
        for (const std::string& line : chip.EditorLines) {
            std::string trimmed = TrimSpaces(line);
            if (!trimmed.empty()) lines.push_back(std::move(trimmed));
        }
        if (!cfg->myInit(chip.CfgStart, chip.CfgSize, lines, chip.CfgMask)) {
            ok = false;
            onError(cfg->prStError());
        }
    }
    setUp(areas[ChipImage::kId], chip.IdStart, chip.IdSize, chip.IdMask);
    setUp(areas[ChipImage::kSign], chip.SignStart, chip.SignSize, chip.SignMask);
    return ok;
}

AreaWalkResult WalkAreas(const ChipRecord& chip, const ChipImage& image, const AreaStep& areaStep,
                         const ConfigStep& configStep) {
    AreaWalkResult result;
    const auto areas = image.presentAreas(chip);
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (areas[i] == nullptr) continue;
        bool allInside = false;
        if (!areaStep(*areas[i], static_cast<ChipImage::AreaView>(i), allInside)) {
            result.error = errorOf(areas[i]->prStError());
            return result;
        }
        if (allInside) {
            result.taken = true;
            return result;
        }
    }
    if (ConfigGrid* cfg = image.presentConfig(chip)) {
        bool outside = true;
        if (!configStep(*cfg, outside)) {
            result.error = errorOf(cfg->prStError());
            return result;
        }
        result.taken = !outside;
    }
    return result;
}

PlaceResult PlaceData(const ChipRecord& chip, const ChipImage& image, std::string_view text) {
    const AreaWalkResult walk = WalkAreas(
        chip, image,
        [text](TMyHexArea& area, ChipImage::AreaView, bool& allInside) { return area.mySaveData(text, allInside); },
        [text](ConfigGrid& grid, bool& outside) { return grid.mySaveConfig(text, outside); });
    // A failure is no data loss: it has a message of its own.
    return {walk.taken || !walk.error.empty(), walk.error};
}
