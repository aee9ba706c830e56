#pragma once
// One field of a configuration word: the options that the chip's editor
// lines give it, each fixing some bits of the word, and the option that the
// word currently matches.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ConfigField {
public:
    enum ErrorCode : std::uint8_t {
        kNoError = 0,
        kLimitReached = 1,
        kMalformed = 2,
        kStorage = 3,
        kUnexpected = 255,
    };
    static constexpr int kMaxOptions = 255;

    // Adds the option of one editor line ("Fnn=AAAAAA-pattern-name-option").
    // A failure leaves the field as it was.
    bool addOption(std::string_view line);
    void clearOptions();
    // Writes the selected option's bits into word when address is the
    // field's word; otherwise, or with nothing selected, word stays.
    void applyOption(std::uint32_t address, std::uint16_t& word) const;
    // Selects the first option whose fixed bits all match word, or none.
    void showWord(std::uint32_t address, std::uint16_t word);

    // The operator's choice (-1: none); out-of-range choices select none.
    void choose(int option);

    bool hasOptions() const { return !m_items.empty(); }
    // The field name of the last option added.
    const std::string& caption() const { return m_caption; }
    const std::vector<std::string>& options() const { return m_items; }
    int selected() const { return m_selected; }
    std::uint32_t fieldAddress() const { return m_fieldAddress; }
    std::uint16_t keepMask(int option) const { return m_keepMask[static_cast<std::size_t>(option)]; }
    std::uint16_t setBits(int option) const { return m_setBits[static_cast<std::size_t>(option)]; }

    std::uint8_t errorCode() const { return m_error; }
    const std::string& errorText() const { return m_errorText; }

private:
    bool fail(std::uint8_t code);

    std::uint32_t m_fieldAddress = 0;
    std::vector<std::string> m_items;
    std::vector<std::uint16_t> m_keepMask;
    std::vector<std::uint16_t> m_setBits;
    std::string m_caption;
    int m_selected = -1;
    std::uint8_t m_error = kNoError;
    std::string m_errorText;
};
