#pragma once
// The words a failed verify found different: a verify keeps the words read
// from the chip as each area's reference, so every word whose image differs
// from its reference was read otherwise than the image expects.

#include <QJsonArray>

class ChipSession;

// [{"area", "address" (six hex digits), "expected", "read" (four)}], in
// area and address order; at most limit entries.
QJsonArray verifyDifferences(ChipSession& session, int limit = 10000);
