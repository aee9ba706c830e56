#pragma once
// One connection to a PostgreSQL server through libpq. Every statement
// goes with its values as parameters, never spliced into its text, so no
// name or number an operator gives can change what a statement does.
//
// The connection text is libpq's ("host=... dbname=..." or a
// "postgresql://" address); TLS and every other option pass through to
// libpq as written. A password belongs in libpq's password file
// (~/.pgpass, PGPASSFILE) or service file, not here: wherever this program
// shows a connection it shows it without its password (withoutPassword).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

// A statement's rows, all values as text (libpq's text format).
class PgRows {
public:
    PgRows() = default;
    explicit PgRows(pg_result* result);

    int count() const;
    bool isNull(int row, int column) const;
    std::string text(int row, int column) const;
    std::int64_t number(int row, int column) const;
    // Rows an UPDATE, INSERT or DELETE touched.
    std::int64_t affected() const;

private:
    std::shared_ptr<pg_result> m_result;
};

class PgConnection {
public:
    // nullptr with error set (naming the server without its password)
    // when the server cannot be reached or refuses the sign-in.
    static std::unique_ptr<PgConnection> open(const std::string& connection, std::string& error);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs one statement ($1, $2... bound to params; nullopt binds NULL).
    // A statement alone is a transaction of its own. nullopt with error
    // set (the server's message, or that the connection is lost) when it
    // failed; the statement then changed nothing.
    std::optional<PgRows> run(const std::string& sql, const std::vector<std::optional<std::string>>& params,
                              std::string& error);
    // Several statements without parameters (a schema's migration, "BEGIN"...).
    bool runScript(const std::string& sql, std::string& error);

    // Whether the connection is up, as far as the server's last word on
    // it tells; tries to connect again once when it is not. False when
    // the server is still out of reach.
    bool reconnect();
    bool lost() const;
    // The SQLSTATE of the last failed statement ("40001", "23505"...),
    // empty when it had none (a lost connection).
    const std::string& lastState() const { return m_lastState; }
    // The server as this connection reached it, without a password.
    std::string describe() const;

private:
    explicit PgConnection(pg_conn* connection);
    // result as rows when the statement succeeded; else nullopt with error
    // and lastState set.
    std::optional<PgRows> checked(pg_result* result, std::string& error);

    pg_conn* m_connection;
    std::string m_lastState;
    // The last statement failed with the connection, though libpq may not
    // have noticed yet.
    bool m_broken = false;
};

// connection with any password dropped, for a message or a record: the
// keyword form when it parses, else "(connection text not shown)".
std::string withoutPassword(const std::string& connection);
// Whether connection carries a password of its own.
bool carriesPassword(const std::string& connection);
