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

PlaceResult PlaceData(const ChipRecord& chip, const ChipImage& image, std::string_view text) {
    PlaceResult result;
    const bool present[] = {chip.hasProgArea(), chip.hasDataArea(), chip.hasIdArea(), chip.hasSignArea()};
    TMyHexArea* const areas[] = {image.prog, image.data, image.id, image.sign};
    for (int i = 0; i < 4; ++i) {
        if (!present[i] || areas[i] == nullptr) continue;
        bool allInside = false;
        if (!areas[i]->mySaveData(text, allInside)) {
            result.error = errorOf(areas[i]->prStError());
            return result;
        }
        if (allInside) return result;
    }
    if (chip.hasCfgArea() && image.cfg != nullptr) {
        bool outside = true;
        if (!image.cfg->mySaveConfig(text, outside)) {
            result.error = errorOf(image.cfg->prStError());
            return result;
        }
        if (!outside) return result;
    }
    result.placed = false;
    return result;
}
