#pragma once
// The configuration area of the current chip: up to 25 configuration words
// and up to 50 named fields whose options rewrite bits of those words. It is
// the area's image for image files, the state file, programming and the
// read-back checks, which exchange words as DataText.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "config/configfield.h"
#include "text/hextext.h"

class ConfigDisplay;

class ConfigGrid {
public:
    static constexpr int kMaxWords = 25;
    static constexpr int kFieldCount = 50;

    void setDisplay(ConfigDisplay* display) { m_display = display; }

    // Operations return false on failure ("abort"), with errorCode 1 and the
    // grid's text; what was set before the failure stays.

    // Sets the grid up for a chip: count words of the mask value from start
    // on, and the fields of the editor lines (Windows-1251, in record order).
    bool setUp(std::uint32_t start, int count, std::span<const std::string> lines, std::uint16_t mask);
    // Words inside the area are stored as they are (not cut to the mask);
    // outside comes back true when any word of the text was not.
    bool placeWords(std::string_view text, bool& outside);
    void beginReading() { m_readPos = 0; }
    // The next words from the read position, at least one (also for n = 0)
    // and at most n; an empty text once the area is done.
    DataText readWords(int n, bool& done);
    // As readWords, with the mask in place of every word.
    DataText readMasks(int n, bool& done);
    // Checks of words read from the chip. Only the bits that some option
    // fixes count, so a word without described bits is always blank and equal.
    bool blankData(std::string_view text, bool& outside, bool& blank);
    bool verifyData(std::string_view text, bool& outside, bool& equal);

    // Every field selects the first option its word matches.
    void WordsToFields();
    // Every word takes the options selected in its fields, in field number
    // order (a higher field wins a bit that two fields fix); a changed word
    // then cuts all words to the mask.
    void FieldsToWords();
    // Words above the mask are cut to it; then the fields follow the words.
    void ClampWords();

    // The operator typed a word into row; as every operator change, this cuts
    // the words to the mask.
    void editWord(int row, std::uint16_t value);
    // The operator chose option of field (-1: none).
    void chooseOption(int field, int option);

    std::uint32_t start() const { return m_start; }
    int size() const { return m_size; }
    std::uint16_t mask() const { return m_mask; }
    std::uint16_t word(int row) const { return m_words[static_cast<std::size_t>(row)]; }
    std::uint32_t address(int row) const { return m_start + static_cast<std::uint32_t>(row); }
    std::uint16_t usedBits(int row) const { return m_usedBits[static_cast<std::size_t>(row)]; }
    const ConfigField& field(int n) const { return m_fields[static_cast<std::size_t>(n)]; }

    std::uint8_t errorCode() const { return m_error; }
    const std::string& errorText() const { return m_errorText; }

private:
    enum class Check { Blank, Verify };
    bool check(Check kind, std::string_view text, bool& outside, bool& result);
    DataText read(int n, bool& done, bool maskOnly);
    bool addLine(const std::string& line);
    bool inside(std::uint32_t address) const {
        return address >= m_start && static_cast<std::uint64_t>(address) < static_cast<std::uint64_t>(m_start) + m_size;
    }
    bool fail();
    void changed();

    std::array<std::uint16_t, kMaxWords> m_words{};
    std::array<std::uint16_t, kMaxWords> m_usedBits{};
    std::array<ConfigField, kFieldCount> m_fields;
    ConfigDisplay* m_display = nullptr;
    std::uint32_t m_start = 0;
    int m_size = 0;
    std::uint16_t m_mask = 0;
    std::uint16_t m_readPos = 0;
    std::uint8_t m_error = 0;
    std::string m_errorText;
};
