#pragma once
// The data of the "init" request: the chip's programming type, the start,
// size and mask of its five areas, and the codes of its additional
// parameters, as hex text with each value padded to its field width.

#include <string>

struct ChipRecord;

// 35 bytes plus one per parameter: the codes of parameters 0, 1, ... up to
// the first one whose note is empty. A value wider than its field is written
// whole, never cut.
std::string BuildInitData(const ChipRecord& chip);
