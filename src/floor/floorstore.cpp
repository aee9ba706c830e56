#include "floor/floorstore.h"

#include "floor/floorreconcile.h"
#include "floor/floorschema.h"
#include "floor/floorserials.h"
#include "floor/pgconnection.h"

FloorStore::FloorStore(std::unique_ptr<PgConnection> connection, std::string text)
    : m_connection(std::move(connection)), m_text(std::move(text)) {}

FloorStore::~FloorStore() = default;

std::unique_ptr<FloorStore> FloorStore::connect(const std::string& connection, std::string& error) {
    std::unique_ptr<PgConnection> link = PgConnection::open(connection, error);
    if (!link) return nullptr;
    return checked(std::move(link), connection, error);
}

std::unique_ptr<FloorStore> FloorStore::initialize(const std::string& connection, std::string& error) {
    std::unique_ptr<PgConnection> link = PgConnection::open(connection, error);
    if (!link || !upgradeFloorSchema(*link, error)) return nullptr;
    return checked(std::move(link), connection, error);
}

std::unique_ptr<FloorStore> FloorStore::checked(std::unique_ptr<PgConnection> link, const std::string& connection,
                                                std::string& error) {
    const int version = floorSchemaVersion(*link, error);
    if (version < 0) return nullptr;
    if (version < kFloorSchemaVersion) {
        error = "the floor " + link->describe() + " has " +
                (version == 0 ? std::string("no batches' tables yet") : "an older schema (" + std::to_string(version) + ")") +
                ": \"brisel18-cli floor init\" makes them";
        return nullptr;
    }
    if (version > kFloorSchemaVersion) {
        error = "the floor " + link->describe() + " has a newer schema (" + std::to_string(version) +
                ") than this program knows (" + std::to_string(kFloorSchemaVersion) + "): update the program";
        return nullptr;
    }
    return std::unique_ptr<FloorStore>(new FloorStore(std::move(link), connection));
}

std::optional<std::vector<FloorBatch>> FloorStore::batches(std::string& error) {
    return floorBatches(*m_connection, error);
}

std::optional<FloorBatch> FloorStore::batch(const std::string& name, std::string& error) {
    return floorBatchNamed(*m_connection, name, error);
}

bool FloorStore::createBatch(const FloorBatch& batch, std::string& error) {
    return createFloorBatch(*m_connection, batch, error);
}

std::optional<FloorReport> FloorStore::report(const std::string& name, std::string& error) {
    return floorReport(*m_connection, name, error);
}

std::optional<FloorTally> FloorStore::tally(const std::string& name, std::string& error) {
    const std::optional<FloorBatch> found = batch(name, error);
    if (!found) return std::nullopt;
    const std::optional<PgRows> rows = m_connection->run(
        "SELECT count(*) FILTER (WHERE event = 'passed'), count(*) FILTER (WHERE event = 'failed') "
        "FROM floor_units WHERE batch_id = $1",
        {std::to_string(found->id)}, error);
    if (!rows) return std::nullopt;
    return FloorTally{static_cast<std::uint64_t>(rows->number(0, 0)), static_cast<std::uint64_t>(rows->number(0, 1)),
                      found->last - found->first + 1};
}

bool FloorStore::settle(const FloorBatch& batch, std::uint64_t number, bool passed, std::string& error) {
    return settleReservedNumber(*m_connection, batch, number, passed ? SettledAs::kPassed : SettledAs::kVoided, error);
}

std::unique_ptr<SerialSource> FloorStore::serials(const FloorBatch& batch, const std::string& station,
                                                  std::string& error) {
    std::unique_ptr<PgConnection> link = PgConnection::open(m_text, error);
    if (!link) return nullptr;
    return std::make_unique<FloorSerials>(std::move(link), batch, station, newFloorRunId(station));
}

std::string FloorStore::describe() const { return m_connection->describe(); }
