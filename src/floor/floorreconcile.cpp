#include "floor/floorreconcile.h"

#include "floor/floorbatch.h"
#include "floor/pgconnection.h"

bool settleReservedNumber(PgConnection& connection, const FloorBatch& batch, std::uint64_t number, SettledAs end,
                          std::string& error) {
    const std::string state = end == SettledAs::kPassed ? "passed" : "voided";
    // The record keeps the station, port and run that took the number, so
    // the station's yield counts the unit where it was programmed.
    const std::optional<PgRows> rows = connection.run(
        "WITH ended AS (UPDATE floor_numbers SET state = $3, ended_at = now() "
        "WHERE batch_id = $1 AND number = $2 AND state = 'reserved' RETURNING number, station, port, run_id) "
        "INSERT INTO floor_units (batch_id, number, event, station, port, run_id, reconciled) "
        "SELECT $1, number, $3, station, port, run_id, true FROM ended",
        {std::to_string(batch.id), std::to_string(number), state}, error);
    if (!rows) return false;
    if (rows->affected() == 1) return true;
    error = "number " + std::to_string(number) + " of \"" + batch.name +
            "\" is not reserved (\"brisel18-cli floor reconcile --batch " + batch.name + "\" lists those that are)";
    return false;
}
