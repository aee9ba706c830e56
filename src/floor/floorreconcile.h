#pragma once
// A supervisor's end for a number left reserved: its station was killed or
// lost the floor before the unit's end was recorded, so its chip may or
// may not hold the number. Verified, the chip is passed; not found or
// not good, the number is voided. Either way the number is never handed
// out again, and the unit record says a supervisor settled it.

#include <cstdint>
#include <string>

class PgConnection;
struct FloorBatch;

enum class SettledAs { kPassed, kVoided };

// False with error set when the number is not reserved in batch (never
// handed out, or ended already) or the floor cannot be written.
bool settleReservedNumber(PgConnection& connection, const FloorBatch& batch, std::uint64_t number, SettledAs end,
                          std::string& error);
