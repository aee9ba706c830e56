#include "session/sessioncopy.h"

#include "config/configgrid.h"
#include "session/chipsession.h"

bool copySession(ChipSession& from, ChipSession& to) {
    to.setFactsTable(from.factsTable());
    if (!to.applyChip(from.chip()).empty()) return false;
    const auto source = from.presentAreas();
    const auto target = to.presentAreas();
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] == nullptr || target[i] == nullptr) continue;
        source[i]->beginReading();
        DataText words;
        // One run of every word: the area's whole size.
        if (!source[i]->readData(source[i]->size(), words)) return false;
        bool allInside = false;
        if (!words.empty() && !target[i]->placeWords(words, allInside)) return false;
    }
    if (ConfigGrid* grid = from.presentConfig()) {
        grid->beginReading();
        bool done = false;
        const std::string words = grid->readWords(ConfigGrid::kMaxWords, done);
        bool outside = false;
        if (!words.empty() && !to.config().placeWords(words, outside)) return false;
    }
    return true;
}
