#pragma once
// The production floor as a station or a supervisor reaches it: one
// connection to the server, its schema at this program's version, and the
// batches on it. The connection text is libpq's (pgconnection.h); its
// password, if it carries one, is never shown.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "floor/floorbatch.h"
#include "floor/floorreport.h"

class PgConnection;
class SerialSource;

// A batch's units at a glance, for a status bar.
struct FloorTally {
    std::uint64_t passed = 0;
    std::uint64_t failed = 0;
    std::uint64_t total = 0;  // the batch's numbers, first to last
};

class FloorStore {
public:
    // The floor at connection, its schema checked. nullptr with error set
    // when it cannot be reached, or its schema is missing or older than
    // this program's (then "brisel18-cli floor init" upgrades it) or newer.
    static std::unique_ptr<FloorStore> connect(const std::string& connection, std::string& error);
    // The floor at connection with its schema made or upgraded (floor init).
    static std::unique_ptr<FloorStore> initialize(const std::string& connection, std::string& error);
    ~FloorStore();

    std::optional<std::vector<FloorBatch>> batches(std::string& error);
    std::optional<FloorBatch> batch(const std::string& name, std::string& error);
    bool createBatch(const FloorBatch& batch, std::string& error);
    std::optional<FloorReport> report(const std::string& name, std::string& error);
    std::optional<FloorTally> tally(const std::string& name, std::string& error);
    bool settle(const FloorBatch& batch, std::uint64_t number, bool passed, std::string& error);

    // The numbers of batch for this station's units, on a connection of
    // their own. nullptr with error set when it cannot be made.
    std::unique_ptr<SerialSource> serials(const FloorBatch& batch, const std::string& station, std::string& error);

    // The server, without a password.
    std::string describe() const;

private:
    FloorStore(std::unique_ptr<PgConnection> connection, std::string text);
    // The store on link, once its schema is found to be this program's.
    static std::unique_ptr<FloorStore> checked(std::unique_ptr<PgConnection> link, const std::string& connection,
                                               std::string& error);

    std::unique_ptr<PgConnection> m_connection;
    std::string m_text;
};
