#include "floordatabase.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "floor/pgconnection.h"

namespace {
std::string mustRun(PgConnection& connection, const std::string& sql) {
    std::string error;
    if (!connection.runScript(sql, error)) throw std::runtime_error(sql + ": " + error);
    return error;
}
}  // namespace

FloorDatabase::FloorDatabase() {
    const char* server = std::getenv("BRISEL_FLOOR_TEST");
    if (server == nullptr || *server == '\0') return;
    m_server = server;
    static std::atomic<int> made{0};
    m_name = "floor_test_" + std::to_string(::getpid()) + "_" + std::to_string(made++);
    std::string error;
    std::unique_ptr<PgConnection> cluster = PgConnection::open(m_server, error);
    if (!cluster) throw std::runtime_error(error);
    mustRun(*cluster, "DROP DATABASE IF EXISTS " + m_name);
    mustRun(*cluster, "CREATE DATABASE " + m_name);
    m_connection = m_server + " dbname=" + m_name;
}

FloorDatabase::~FloorDatabase() {
    if (m_name.empty()) return;
    m_admin.reset();
    std::string error;
    if (std::unique_ptr<PgConnection> cluster = PgConnection::open(m_server, error))
        cluster->runScript("DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)", error);
}

PgConnection& FloorDatabase::admin() {
    if (!m_admin) {
        std::string error;
        m_admin = PgConnection::open(m_connection, error);
        if (!m_admin) throw std::runtime_error(error);
    }
    return *m_admin;
}

std::string FloorDatabase::connectionAs(const std::string& role, const std::string& password) {
    // Roles are the cluster's: made once, their password set anew.
    mustRun(admin(), "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '" + role +
                         "') THEN CREATE ROLE " + role + " LOGIN; END IF; "
                         "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$");
    mustRun(admin(), "ALTER ROLE " + role + " PASSWORD '" + password + "'");
    mustRun(admin(), "GRANT brisel18_station TO " + role);
    mustRun(admin(), "GRANT CONNECT ON DATABASE " + m_name + " TO " + role);
    std::string text = m_server + " dbname=" + m_name;
    const std::size_t user = text.find("user=");
    if (user != std::string::npos) text.erase(user, text.find(' ', user) - user);
    return text + " user=" + role + " password=" + password;
}
