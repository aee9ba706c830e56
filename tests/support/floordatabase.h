#pragma once
// A database of its own on the test cluster that scripts/floorserver.sh
// starts (BRISEL_FLOOR_TEST names it), dropped when the test ends, so that
// tests running at once never see each other's batches.

#include <memory>
#include <string>

class PgConnection;

class FloorDatabase {
public:
    FloorDatabase();
    ~FloorDatabase();

    // False when no test cluster is running: the test skips, and says so.
    bool available() const { return !m_name.empty(); }
    // The connection text of this database, as the superuser.
    const std::string& connection() const { return m_connection; }
    // Its connection text as role (a login role made here with password,
    // a member of the stations' role brisel18_station).
    std::string connectionAs(const std::string& role, const std::string& password);
    // A connection as the superuser, for a test to look or reach in.
    PgConnection& admin();

private:
    std::string m_server;  // BRISEL_FLOOR_TEST
    std::string m_name;
    std::string m_connection;
    std::unique_ptr<PgConnection> m_admin;
};

#define SKIP_WITHOUT_FLOOR(database)                                                                      \
    if (!(database).available())                                                                          \
    GTEST_SKIP() << "no PostgreSQL test cluster (BRISEL_FLOOR_TEST unset: scripts/test.sh starts one)"
