/*
 * Offers a block of addressed words to the areas the chip has, in the order program, data,
 * identifier, signature, and last to the configuration grid. The first one that holds the whole
 * block ends the search, and so does the first error.
 */
#include "image/chipimage.h"

#include "chipdb/chiprecord.h"
#include "config/configgrid.h"
#include "image/cp1251.h"
#include "image/tmyhexarea.h"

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

PlaceResult PlaceData(const ChipRecord& chip, const ChipImage& image, std::string_view text) {
    PlaceResult result;
    for (TMyHexArea* area : image.presentAreas(chip)) {
        if (area == nullptr) continue;
        bool allInside = false;
        if (!area->mySaveData(text, allInside)) {
            result.error = errorOf(area->prStError());
            return result;
        }
        // A block only partly inside an area has left its leading inside words there, yet is still
        // offered to the next one.
        if (allInside) return result;
    }
    if (ConfigGrid* cfg = image.presentConfig(chip)) {
        bool outside = true;
        if (!cfg->mySaveConfig(text, outside)) {
            result.error = errorOf(cfg->prStError());
            return result;
        }
        if (!outside) return result;
    }
    // Reached when no component took the whole block; this is not an error, so the error text is
    // not set.
    result.placed = false;
    return result;
}
