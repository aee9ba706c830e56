#include "floor/floorschema.h"

#include <array>
#include <string_view>

#include "floor/pgconnection.h"

namespace {
// Appended to, never edited: a server that has had migration N must find
// the same N here.
constexpr std::array<std::string_view, kFloorSchemaVersion> kMigrations{{
    R"sql(
-- Roles are the cluster's: another floor's init may be making it now.
DO $$ BEGIN
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'brisel18_station') THEN
    CREATE ROLE brisel18_station NOLOGIN;
  END IF;
EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
END $$;

CREATE TABLE floor_batches (
  id bigserial PRIMARY KEY,
  name text NOT NULL UNIQUE CHECK (name <> ''),
  chip text NOT NULL,
  image_sha256 text NOT NULL CHECK (image_sha256 ~ '^[0-9a-f]{64}$'),
  serial_format text NOT NULL CHECK (serial_format IN ('retlw', 'raw')),
  serial_at integer NOT NULL CHECK (serial_at >= 0),
  serial_words integer NOT NULL CHECK (serial_words BETWEEN 1 AND 8),
  first_number bigint NOT NULL CHECK (first_number >= 0),
  last_number bigint NOT NULL,
  failed_policy text NOT NULL CHECK (failed_policy IN ('reuse', 'void')),
  next_number bigint NOT NULL,
  created_at timestamptz NOT NULL DEFAULT now(),
  CHECK (last_number >= first_number),
  CHECK (next_number BETWEEN first_number AND last_number + 1)
);

CREATE TABLE floor_numbers (
  batch_id bigint NOT NULL REFERENCES floor_batches (id),
  number bigint NOT NULL,
  state text NOT NULL CHECK (state IN ('reserved', 'passed', 'failed', 'voided')),
  station text NOT NULL,
  port text NOT NULL,
  run_id text NOT NULL,
  reserved_at timestamptz NOT NULL DEFAULT now(),
  ended_at timestamptz,
  failing_step text,
  failure_text text,
  PRIMARY KEY (batch_id, number)
);

-- Numbers ready to be taken: the counter's next ones, made ready a few at
-- a time, and failed units' numbers under the reuse policy. Stations take
-- the lowest row none of them holds (SKIP LOCKED), so takes never queue on
-- one row and their commits share the server's syncs.
CREATE TABLE floor_ready_numbers (
  batch_id bigint NOT NULL REFERENCES floor_batches (id),
  number bigint NOT NULL,
  PRIMARY KEY (batch_id, number)
);

CREATE TABLE floor_units (
  id bigserial PRIMARY KEY,
  batch_id bigint NOT NULL REFERENCES floor_batches (id),
  number bigint NOT NULL,
  event text NOT NULL CHECK (event IN ('reserved', 'passed', 'failed', 'voided')),
  station text NOT NULL,
  port text NOT NULL,
  run_id text NOT NULL,
  failing_step text,
  failure_text text,
  reconciled boolean NOT NULL DEFAULT false,
  recorded_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX floor_units_batch ON floor_units (batch_id, event);

CREATE FUNCTION floor_units_append_only() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'floor_units is append-only: a unit''s record is never changed or deleted';
END $$;
CREATE TRIGGER floor_units_append_only BEFORE UPDATE OR DELETE ON floor_units
  FOR EACH STATEMENT EXECUTE FUNCTION floor_units_append_only();
CREATE TRIGGER floor_units_never_truncated BEFORE TRUNCATE ON floor_units
  FOR EACH STATEMENT EXECUTE FUNCTION floor_units_append_only();

GRANT SELECT ON floor_schema_version, floor_batches TO brisel18_station;
GRANT UPDATE (next_number) ON floor_batches TO brisel18_station;
GRANT SELECT, INSERT, UPDATE ON floor_numbers TO brisel18_station;
GRANT SELECT, INSERT ON floor_units TO brisel18_station;
GRANT SELECT, INSERT, UPDATE, DELETE ON floor_ready_numbers TO brisel18_station;
GRANT USAGE ON SEQUENCE floor_units_id_seq TO brisel18_station;
)sql",
}};

// Any number of processes may run "floor init" at once: the lock lets one
// upgrade while the others wait, then find nothing left to do.
constexpr std::string_view kUpgradeLock = "SELECT pg_advisory_xact_lock(7262716505816891)";
}  // namespace

int floorSchemaVersion(PgConnection& connection, std::string& error) {
    const std::optional<PgRows> table =
        connection.run("SELECT to_regclass('floor_schema_version') IS NOT NULL", {}, error);
    if (!table) return -1;
    if (table->text(0, 0) != "t") return 0;
    const std::optional<PgRows> rows = connection.run("SELECT max(version) FROM floor_schema_version", {}, error);
    if (!rows) return -1;
    return rows->isNull(0, 0) ? 0 : static_cast<int>(rows->number(0, 0));
}

bool upgradeFloorSchema(PgConnection& connection, std::string& error) {
    for (int next = 1; next <= kFloorSchemaVersion; ++next) {
        std::string script = "BEGIN;\n" + std::string(kUpgradeLock) +
                             ";\nCREATE TABLE IF NOT EXISTS floor_schema_version (version integer NOT NULL);\n";
        if (!connection.runScript(script, error)) return false;
        const int version = floorSchemaVersion(connection, error);
        if (version < 0 || version >= next) {
            std::string ignored;
            connection.runScript("ROLLBACK", ignored);
            if (version < 0) return false;
            continue;
        }
        script = std::string(kMigrations[static_cast<std::size_t>(next - 1)]) +
                 "\nINSERT INTO floor_schema_version VALUES (" + std::to_string(next) + ");\nCOMMIT;";
        if (!connection.runScript(script, error)) {
            std::string ignored;
            connection.runScript("ROLLBACK", ignored);
            error = "migration " + std::to_string(next) + " of the floor's schema failed: " + error;
            return false;
        }
    }
    return true;
}
