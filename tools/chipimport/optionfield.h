#pragma once
// One field of the configuration editor as the importer derives it from a
// header register: the bits of a configuration word that its options set,
// and one option per distinct value, named after the header's comment.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "deviceheader.h"

struct FieldOption {
    std::uint16_t value = 0;  // the word's bits under the field's bits; the rest is 0
    std::string text;         // the caption in the editor line (optionCaption)
    std::string description;  // the header's comment in full, else the option's name
};

struct OptionField {
    std::string name;
    std::uint32_t address = 0;  // word address of the configuration word
    std::uint16_t bits = 0;     // bits of that word the field fixes
    std::vector<FieldOption> options;

    // 16 characters from bit 15 down: the option's value where the field
    // has bits, X elsewhere.
    std::string pattern(const FieldOption& option) const;
};

// Where a header register lies in the record's configuration area: its word
// and, for the odd byte of a PIC18 word, the shift into the high half.
struct RegisterPlace {
    std::uint32_t wordAddress = 0;
    int shift = 0;
    std::uint16_t registerMask = 0;  // bits the register has, before the shift
};

// What an editor line leaves for the field name and option text together
// (70 characters minus "F00=002007-" + 16 pattern characters + "--").
inline constexpr std::size_t kNameAndTextLength = 41;
// Field names are cut to what the configuration panel's caption column
// (100 pixels of a bold 11-pixel font) shows whole; gputils' longest,
// CLKOUTEN and USBLSCLK, have 8 characters.
inline constexpr std::size_t kMaxFieldNameLength = 10;

struct DerivedFields {
    std::vector<OptionField> fields;
    // Groups left out because their options set no bit (the one "only
    // option" of some baseline chips), and groups that repeat an earlier
    // one under other names.
    std::size_t emptyGroups = 0;
    std::size_t aliasGroups = 0;
};

// The fields of one register in header order. Options that repeat a value
// of their group are aliases (_WDT_OFF beside _WDTE_OFF) and are left out.
DerivedFields deriveOptionFields(const HeaderRegister& reg, const RegisterPlace& place);
