/*
 * Turns editor lines into options for one 16-bit word and matches them against its value.
 * addOption splits a line and stores a keep mask and set bits at the same index as the option
 * text; applyOption and showWord both use the formula (word & keep) | set. m_selected links them
 * and is either -1 or a valid index.
 */
#include "config/configfield.h"

#include <new>

#include "text/cp1251.h"
#include "text/hextext.h"

namespace {
constexpr std::size_t kPatternLength = 16;

// Cuts text at the next separator: returns the part before it and leaves
// text after it; false when there is none.
bool takePart(std::string_view& text, char separator, std::string_view& part) {
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) return false;
    part = text.substr(0, at);
    text.remove_prefix(at + 1);
    return true;
}
}  // namespace

// Returns false in every case, so a caller can set the error and leave in one statement.
bool ConfigField::fail(std::uint8_t code) {
    m_error = code;
    switch (code) {
        case kLimitReached: m_errorText = "TTableComboBox. Невозможно добавить индекс (достигнут максимум)"_w; break;
        case kMalformed: m_errorText = "TTableComboBox. Неправильное предоставление данных"_w; break;
        case kStorage: m_errorText = "TTableComboBox. Ошибка при резервировании динамической памяти"_w; break;
        default: m_errorText = "TTableComboBox. Непредвиденная ошибка"_w; break;
    }
    return false;
}

bool ConfigField::addOption(std::string_view line) {
    if (m_items.size() >= kMaxOptions) return fail(kLimitReached);

    std::string_view rest = line;
    std::string_view part;
    // The text before '=' is cut off and not used.
    if (!takePart(rest, '=', part)) return fail(kMalformed);
    if (!takePart(rest, '-', part)) return fail(kMalformed);
    const ParsedValue address = HexToValue(RemoveSpaces(part));
    if (address.error) return fail(kMalformed);
    if (!takePart(rest, '-', part)) return fail(kMalformed);
    const std::string pattern = RemoveSpaces(part);
    if (pattern.size() != kPatternLength) return fail(kMalformed);
    if (!takePart(rest, '-', part)) return fail(kMalformed);
    std::string name = TrimSpaces(part);
    // The option is all that remains, so it may contain '-' itself, while the name ends at the
    // first one.
    std::string option = TrimSpaces(rest);

    std::uint16_t keep = 0;
    std::uint16_t set = 0;
    // The first character stands for bit 15. Fourteen 'x' followed by "10" give keep 0xFFFC and
    // set 0x0002, which turns word 0x1235 into 0x1236; a '0' clears its bit by being in neither
    // mask.
    for (std::size_t i = 0; i < kPatternLength; ++i) {
        const auto bit = static_cast<std::uint16_t>(1u << (kPatternLength - 1 - i));
        if (pattern[i] == '1') set |= bit;
        else if (pattern[i] != '0') keep |= bit;
    }

    // Room in all three arrays comes first, so the appends below need no memory and the arrays
    // stay equally long.
    try {
        m_items.reserve(m_items.size() + 1);
        m_keepMask.reserve(m_items.size() + 1);
        m_setBits.reserve(m_items.size() + 1);
    } catch (const std::bad_alloc&) {
        return fail(kStorage);
    }
    m_fieldAddress = address.value;
    m_keepMask.push_back(keep);
    m_setBits.push_back(set);
    m_items.push_back(std::move(option));
    m_caption = std::move(name);
    m_error = kNoError;
    m_errorText.clear();
    return true;
}

// The selection must go too, as applyOption would use it to index the emptied arrays.
void ConfigField::clearOptions() {
    m_items.clear();
    m_keepMask.clear();
    m_setBits.clear();
    m_selected = -1;
}

void ConfigField::applyOption(std::uint32_t address, std::uint16_t& word) const {
    if (address != m_fieldAddress || m_selected < 0) return;
    const auto k = static_cast<std::size_t>(m_selected);
    word = static_cast<std::uint16_t>((word & m_keepMask[k]) | m_setBits[k]);
}

void ConfigField::showWord(std::uint32_t address, std::uint16_t word) {
    if (address != m_fieldAddress || m_items.empty()) return;
    m_selected = -1;
    for (std::size_t k = 0; k < m_items.size(); ++k) {
        // An option matches if applying it would change nothing: with the masks above, 0x1236
        // matches and 0x1235 does not.
        if (((word & m_keepMask[k]) | m_setBits[k]) == word) {
            m_selected = static_cast<int>(k);
            return;
        }
    }
}

void ConfigField::choose(int option) {
    // With 3 options, choose(3) gives -1, and applyOption then leaves the word alone.
    m_selected = option >= 0 && option < static_cast<int>(m_items.size()) ? option : -1;
}
