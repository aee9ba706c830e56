/*
 * Keeps an array of configuration words and a set of option fields in step: setUp() and
 * placeWords() fill the words and let the fields follow, while chooseOption() carries a field's
 * option into the words. Word data arrives and leaves as hex text, one address followed by
 * consecutive words. setUp() comes first, since it fixes the start, size and mask the rest relies
 * on. It leaves the read position alone, so a new pass of readWords() or readMasks(), which share
 * that position, needs beginReading().
 */
#include "config/configgrid.h"

#include <algorithm>

#include "config/configdisplay.h"
#include "text/cp1251.h"

namespace {
constexpr std::size_t kPatternLength = 16;
// "F", two digits of the field number and "=".
constexpr std::size_t kLineHeadLength = 4;
}  // namespace

// Returning false lets callers end with "return fail()", or with "return ok || fail()", which
// records the error only when ok is false.
bool ConfigGrid::fail() {
    m_error = 1;
    m_errorText = "TGridConfigPic. Неправильно предоставлены данные"_w;
    return false;
}

void ConfigGrid::changed() {
    if (m_display != nullptr) m_display->configChanged();
}

bool ConfigGrid::setUp(std::uint32_t start, int count, std::span<const std::string> lines, std::uint16_t mask) {
    // Words leave the grid with six-digit addresses; an area reaching past
    // FFFFFFh would hand its last words out at wrong ones.
    if (count < 0 || count > kMaxWords) return fail();
    if (!fitsDataTextAddresses(start, static_cast<std::uint32_t>(count))) return fail();
    m_error = 0;
    m_errorText.clear();
    m_start = start;
    m_size = count;
    m_mask = mask;
    // The mask is also what blankData() compares with, so a new grid holds the words of a blank
    // area.
    m_words.fill(mask);
    m_usedBits.fill(0);
    for (ConfigField& f : m_fields) f.clearOptions();

    bool ok = true;
    for (const std::string& line : lines) {
        if (!addLine(line)) {
            ok = false;
            break;
        }
    }
    if (ok) WordsToFields();
    // Reset even after a bad line, because the area, the words and some options have been replaced
    // by then.
    if (m_display != nullptr) m_display->configReset();
    return ok || fail();
}

bool ConfigGrid::addLine(const std::string& line) {
    const std::string t = RemoveSpaces(line);
    // The field number is hexadecimal: "F1A=" means field 26, and "F31=" names the last one, 49.
    // The start is capped because substr() throws when it lies past the end, as it would for an
    // empty line.
    const ParsedValue number = HexToValue(std::string_view(t).substr(std::min<std::size_t>(1, t.size()), 2));
    if (number.error || number.value >= kFieldCount) return false;
    if (!m_fields[number.value].addOption(line)) return false;

    std::string_view rest = std::string_view(t).substr(std::min(kLineHeadLength, t.size()));
    std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return false;
    const ParsedValue address = HexToValue(rest.substr(0, dash));
    if (address.error) return false;
    rest.remove_prefix(dash + 1);
    // An address outside the area is no error: the option stays in its field but marks no used
    // bits.
    if (!inside(address.value)) return true;

    dash = rest.find('-');
    if (dash == std::string_view::npos) return false;
    const std::string_view pattern = rest.substr(0, dash);
    std::uint16_t used = 0;
    // The leftmost character stands for bit 15, and characters other than 0 and 1 leave their bit
    // unmarked: "11xxxxxxxxxxxx01" gives C003h.
    for (std::size_t i = 0; i < pattern.size() && i < kPatternLength; ++i)
        if (pattern[i] == '0' || pattern[i] == '1') used |= static_cast<std::uint16_t>(1u << (kPatternLength - 1 - i));
    // Options for the same word add up, so a bit counts as used once one of them fixes it.
    m_usedBits[address.value - m_start] |= used;
    return true;
}

bool ConfigGrid::placeWords(std::string_view text, bool& outside) {
    outside = false;
    m_error = 0;
    m_errorText.clear();
    const std::optional<std::uint32_t> first = DataTextAddress(text);
    if (!first) return fail();
    std::string_view rest = text.substr(kDataTextAddressDigits);

    std::uint32_t address = *first;
    bool ok = true;
    for (; !rest.empty(); rest.remove_prefix(kDataTextWordDigits), ++address) {
        const ParsedValue word = HexToValue(rest.substr(0, kDataTextWordDigits));
        if (word.error) {
            ok = false;
            break;
        }
        // Words outside are skipped without stopping, so a text that overlaps the area's edge
        // still stores the part that fits.
        if (inside(address)) m_words[address - m_start] = static_cast<std::uint16_t>(word.value);
        else outside = true;
    }
    // Words stored before a bad one keep their values and are shown.
    if (ok) WordsToFields();
    changed();
    return ok || fail();
}

DataText ConfigGrid::read(int n, bool& done, bool maskOnly) {
    DataText text;
    done = true;
    if (m_size == 0 || m_readPos >= m_size) return text;
    done = false;
    AppendHex(text, m_start + m_readPos, kDataTextAddressDigits);
    for (int appended = 0;;) {
        AppendHex(text, maskOnly ? m_mask : m_words[m_readPos], kDataTextWordDigits);
        ++m_readPos;
        ++appended;
        // The end is tested before n, so the call that hands out the last word already sets done:
        // four words read with n = 2 take two calls, not a third empty one.
        if (m_readPos >= m_size) {
            done = true;
            break;
        }
        if (appended >= n) break;
    }
    return text;
}

DataText ConfigGrid::readWords(int n, bool& done) { return read(n, done, false); }

DataText ConfigGrid::readMasks(int n, bool& done) { return read(n, done, true); }

// The return value tells whether the text could be read, and result holds the comparison; result
// counts only when the call returns true, as a bad word may follow good ones.
bool ConfigGrid::check(Check kind, std::string_view text, bool& outside, bool& result) {
    outside = false;
    result = false;
    m_error = 0;
    m_errorText.clear();
    if (m_size == 0) {
        outside = true;
        return true;
    }
    if (text.size() < kDataTextAddressDigits + kDataTextWordDigits) return fail();
    const ParsedValue first = HexToValue(text.substr(0, kDataTextAddressDigits));
    if (first.error) return fail();
    if (!inside(first.value)) {
        outside = true;
        return true;
    }
    std::string_view rest = text.substr(kDataTextAddressDigits);
    if (rest.size() % kDataTextWordDigits != 0) return fail();
    result = true;
    std::uint32_t address = first.value;
    while (!rest.empty()) {
        const ParsedValue w = HexToValue(rest.substr(0, kDataTextWordDigits));
        if (w.error) return fail();
        rest.remove_prefix(kDataTextWordDigits);
        const std::size_t row = address - m_start;
        const std::uint16_t used = m_usedBits[row];
        const std::uint16_t expected = kind == Check::Blank ? m_mask : m_words[row];
        // Unused bits drop out on both sides: with used bits C003h, 3FFFh and 0003h match, since
        // both leave 0003h.
        if ((w.value & used) != (expected & used)) result = false;
        ++address;
        // When the text runs past the area, result covers just the words inside it and outside
        // reports the rest.
        if (!inside(address) && !rest.empty()) {
            outside = true;
            break;
        }
    }
    return true;
}

bool ConfigGrid::blankData(std::string_view text, bool& outside, bool& blank) {
    return check(Check::Blank, text, outside, blank);
}

bool ConfigGrid::verifyData(std::string_view text, bool& outside, bool& equal) {
    return check(Check::Verify, text, outside, equal);
}

void ConfigGrid::WordsToFields() {
    for (int i = 0; i < m_size; ++i)
        for (ConfigField& f : m_fields)
            if (f.hasOptions()) f.showWord(address(i), m_words[static_cast<std::size_t>(i)]);
}

void ConfigGrid::FieldsToWords() {
    bool anyChanged = false;
    for (int i = 0; i < m_size; ++i) {
        // All fields work on a copy that is compared once at the end, so changes that cancel out
        // do not count as an edit.
        std::uint16_t v = m_words[static_cast<std::size_t>(i)];
        for (const ConfigField& f : m_fields)
            if (f.hasOptions()) f.applyOption(address(i), v);
        if (v != m_words[static_cast<std::size_t>(i)]) {
            m_words[static_cast<std::size_t>(i)] = v;
            anyChanged = true;
        }
    }
    // A rewritten word is an edit like a typed one: it cuts every word to the
    // mask, and the fields show what the words now hold.
    if (anyChanged) ClampWords();
}

void ConfigGrid::ClampWords() {
    for (int i = 0; i < m_size; ++i) {
        auto& w = m_words[static_cast<std::size_t>(i)];
        // With mask 3FFFh, 7FF0h becomes 3FF0h.
        if (w > m_mask) w &= m_mask;
    }
    WordsToFields();
}

void ConfigGrid::editWord(int row, std::uint16_t value) {
    if (row < 0 || row >= m_size) return;
    m_words[static_cast<std::size_t>(row)] = value;
    ClampWords();
    changed();
}

// The choice travels through the words: if one changes, all fields are matched again, so a field
// sharing bits with this one may show another option afterwards.
void ConfigGrid::chooseOption(int field, int option) {
    if (field < 0 || field >= kFieldCount) return;
    m_fields[static_cast<std::size_t>(field)].choose(option);
    FieldsToWords();
    changed();
}
