#include "session/imagechecksum.h"

#include "config/protection.h"
#include "session/chipsession.h"
#include "text/cp1251.h"
#include "text/hextext.h"

namespace {
// A word of a byte-addressed chip is two bytes, and its tools add bytes.
std::uint32_t addend(std::uint16_t word, bool bytes) { return bytes ? (word & 0xFFu) + (word >> 8) : word; }
}  // namespace

ImageChecksum imageChecksum(const ChipSession& session) {
    const ChipRecord& chip = session.chip();
    const bool bytes = chip.ProgMask == 0xFFFF;
    std::uint32_t sum = 0;
    if (chip.hasProgArea()) {
        const AreaImage& program = session.area(ChipSession::kProg);
        const std::uint16_t* words = program.image().data();
        const std::optional<std::uint32_t> calibration = session.facts().calibrationWord;
        for (std::int32_t i = 0; i < program.count(); ++i) {
            const std::uint32_t address = static_cast<std::uint32_t>(program.start() + i);
            if (calibration && *calibration == address) continue;
            sum += addend(words[i] & program.mask(), bytes);
        }
    }
    ImageChecksum checksum;
    if (chip.hasCfgArea()) {
        const ConfigGrid& grid = session.config();
        for (int row = 0; row < grid.size(); ++row) sum += addend(grid.word(row) & grid.usedBits(row), bytes);
        checksum.protectedChip = !ProtectingOptions(grid).empty();
    }
    checksum.value = static_cast<std::uint16_t>(sum);
    return checksum;
}

std::string checksumText(const ImageChecksum& checksum) {
    std::string text = ValueToHex(checksum.value, 4);
    if (checksum.protectedChip) text += " (без учёта защиты)"_w;
    return text;
}
