#pragma once
// The words a failed verify found different, as brisel18-cli shows them:
// listed under the report (the first few), and all of them in the JSON
// document.

#include <QJsonArray>

class ConsoleOutput;
struct JobOutcome;

// [{"area", "address" (six hex digits), "expected", "read" (four)}], in
// the outcome's area and address order.
QJsonArray differencesJson(const JobOutcome& outcome);

// The listing, and the document's "differences".
void showDifferences(const JobOutcome& outcome, ConsoleOutput& output);
