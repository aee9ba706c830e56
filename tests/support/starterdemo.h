#pragma once
// The starter database's PIC16F877A with the demo image loaded, as the
// benchmarks and the screenshot programs programme it, and message boxes
// that nobody answers (every question taken as "Ok").

#include <algorithm>
#include <vector>

#include "chipdb/chipdbconvert.h"
#include "files/filesystem.h"
#include "image/intelhexfile.h"
#include "session/chipsession.h"
#include "session/imagefiles.h"
#include "text/operatormessages.h"

class SilentMessages : public OperatorMessages {
public:
    void inform(Title, std::string_view) override {}
    bool confirm(Title, std::string_view) override { return true; }
};

// BRISEL_SOURCE_DIR's data/demo/blink16f877a.hex.
inline constexpr const char* kStarterDemoImage = BRISEL_SOURCE_DIR "/data/demo/blink16f877a.hex";

// False when the database or the image could not be read.
inline bool loadStarterDemo(ChipSession& session) {
    std::vector<ChipRecord> records;
    if (!readChipRecords(platformFileSystem(), BRISEL_SOURCE_DIR "/data/DataChip.cfg", records).ok()) return false;
    const auto chip = std::find_if(records.begin(), records.end(),
                                   [](const ChipRecord& r) { return r.ChipName == "PIC16F877A"; });
    if (chip == records.end() || !session.applyChip(*chip).empty()) return false;
    IntelHexFile codec;
    SilentMessages messages;
    ImageFiles files(session, codec, messages);
    return files.LoadHexImage(kStarterDemoImage).ok;
}
