#pragma once
// The floor's tables, made and upgraded by numbered migrations. Each
// migration runs in a transaction of its own together with the step of
// the schema's version in floor_schema_version, so a server stopped half
// way leaves the schema at one version or the next, never between; two
// stations upgrading at once take turns on an advisory lock.
//
// The tables (migration 1):
//   floor_batches   a batch: its chip, image, serial stamp, numbers from
//                   first to last, what becomes of a failed unit's number
//                   (reuse: the next unit takes it; void: never again), and
//                   the counter of the next number never made ready
//   floor_ready_numbers  numbers ready to be taken: the counter's next few
//                   and, under reuse, failed units' numbers
//   floor_numbers   every number handed out, with its state: reserved ->
//                   passed | failed (reuse) | voided, the station, port and
//                   run that took it, its times, the failing step and the
//                   report's red lines
//   floor_units     what happened to each number, a row per event, append
//                   only: the stations' role (brisel18_station) may insert
//                   and read it, never change or delete it, and a trigger
//                   refuses UPDATE, DELETE and TRUNCATE to everyone

#include <string>

class PgConnection;

inline constexpr int kFloorSchemaVersion = 1;

// The schema's version on the server: 0 when it has none.
// -1 with error set when it cannot be read.
int floorSchemaVersion(PgConnection& connection, std::string& error);
// Runs the migrations the server has not had yet. False with error set
// when one failed; the versions before it stay.
bool upgradeFloorSchema(PgConnection& connection, std::string& error);
