#pragma once
// The chip database as text for people to read, diff and edit: one block per
// chip that names every significant field, numbers in 0x-hex, texts quoted.
// The text is UTF-8; record texts are Windows-1251 and are converted both
// ways, so writing records and parsing the text gives the same records back.
//
//   [chip]
//   ChipName = "PIC16F84A"
//   GroupName = "PIC16"
//   ProgType = 0x02
//   ProgStart = 0x000000
//   ...
//   EditorLine = "F00=002007-XXXXXXXXXXXXXX11-Osc-RC"
//   FunName[0] = "Стирание"
//   ParamCode[0] = 0x10
//   ParamNote[0] = "..."
//   DeviceId = 0x0FC0          (optional, with DeviceIdMask: the chip's facts,
//   DeviceIdMask = 0x3FE0       kept in the database's companion file)
//   CalibrationWord = 0x0003FF
//   FactoryBitsWord = 0x002007  (optional, with FactoryBitsMask)
//   FactoryBitsMask = 0x3000

#include <string>
#include <string_view>
#include <vector>

#include "chipdb/chipdberror.h"
#include "chipdb/chipfacts.h"
#include "chipdb/chiprecord.h"

struct ChipDbText {
    std::vector<ChipRecord> records;
    std::vector<ChipFacts> facts;  // one for each record, most of them empty
    ChipDbError error;
};

// `sourceName` leads every error message ("DataChip.txt:12: ...").
ChipDbText parseChipDbText(std::string_view text, std::string_view sourceName);

// Every scalar field; the facts of a record where it has some (facts holds
// one for each record, or none at all); editor lines up to the last
// non-empty one (an empty one in between keeps its place); functions,
// parameter codes and notes only where present.
std::string writeChipDbText(const std::vector<ChipRecord>& records, const std::vector<ChipFacts>& facts = {});

// The companion file of a database: the names and facts of the chips that
// have some, in the same text form.
std::string writeChipFactsText(const std::vector<ChipRecord>& records, const std::vector<ChipFacts>& facts);
