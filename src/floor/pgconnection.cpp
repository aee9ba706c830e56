#include "floor/pgconnection.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace {
// libpq's message without its trailing line end.
std::string trimmed(const char* message) {
    std::string text = message != nullptr ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// The options of a connection text, freed when done; nullptr when it does
// not parse.
std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> parsedOptions(const std::string& connection) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error);
    if (error != nullptr) PQfreemem(error);
    return {options, PQconninfoFree};
}
// A value as a keyword connection text writes it: quoted when it is empty
// or holds a space, a quote or a backslash.
std::string quotedValue(const std::string& value) {
    if (!value.empty() && value.find_first_of(" '\\") == std::string::npos) return value;
    std::string text = "'";
    for (const char c : value) {
        if (c == '\'' || c == '\\') text += '\\';
        text += c;
    }
    return text + "'";
}
}  // namespace

PgRows::PgRows(pg_result* result) : m_result(result, PQclear) {}

int PgRows::count() const { return m_result ? PQntuples(m_result.get()) : 0; }

bool PgRows::isNull(int row, int column) const { return PQgetisnull(m_result.get(), row, column) != 0; }

std::string PgRows::text(int row, int column) const {
    return {PQgetvalue(m_result.get(), row, column),
            static_cast<std::size_t>(PQgetlength(m_result.get(), row, column))};
}

std::int64_t PgRows::number(int row, int column) const {
    return std::strtoll(PQgetvalue(m_result.get(), row, column), nullptr, 10);
}

std::int64_t PgRows::affected() const {
    const char* tuples = m_result ? PQcmdTuples(m_result.get()) : "";
    return *tuples == '\0' ? 0 : std::strtoll(tuples, nullptr, 10);
}

std::unique_ptr<PgConnection> PgConnection::open(const std::string& connection, std::string& error) {
    if (!parsedOptions(connection)) {
        error = "the floor connection \"" + withoutPassword(connection) +
                "\" is not a connection text libpq understands (host=... dbname=... or postgresql://...)";
        return nullptr;
    }
    pg_conn* raw = PQconnectdb(connection.c_str());
    if (raw == nullptr || PQstatus(raw) != CONNECTION_OK) {
        error = "cannot reach the floor " + withoutPassword(connection) + ": " +
                trimmed(raw != nullptr ? PQerrorMessage(raw) : "out of memory");
        if (raw != nullptr) PQfinish(raw);
        return nullptr;
    }
    return std::unique_ptr<PgConnection>(new PgConnection(raw));
}

PgConnection::PgConnection(pg_conn* connection) : m_connection(connection) {
    // The server's notices ("relation already exists, skipping") are no
    // news to an operator.
    PQsetNoticeProcessor(m_connection, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() { PQfinish(m_connection); }

std::optional<PgRows> PgConnection::run(const std::string& sql,
                                        const std::vector<std::optional<std::string>>& params,
                                        std::string& error) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const std::optional<std::string>& param : params) values.push_back(param ? param->c_str() : nullptr);
    return checked(PQexecParams(m_connection, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                nullptr, nullptr, 0),
                   error);
}

bool PgConnection::runScript(const std::string& sql, std::string& error) {
    return checked(PQexec(m_connection, sql.c_str()), error).has_value();
}

std::optional<PgRows> PgConnection::checked(pg_result* result, std::string& error) {
    PgRows rows(result);
    const ExecStatusType status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        m_lastState.clear();
        m_broken = false;
        return rows;
    }
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    m_lastState = state != nullptr ? state : "";
    // A failure without the server's code came from libpq: the line or
    // the server went away. So did one the server ends the connection
    // with: a shutdown (57P01-57P03) or a connection exception (08...).
    m_broken = PQstatus(m_connection) != CONNECTION_OK || m_lastState.empty() || m_lastState.starts_with("57P") ||
               m_lastState.starts_with("08");
    if (m_broken)
        error = "the connection to the floor " + describe() + " is lost: " + trimmed(PQerrorMessage(m_connection));
    else
        error = "the floor " + describe() + " refused: " +
                trimmed(result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(m_connection));
    return std::nullopt;
}

bool PgConnection::reconnect() {
    // A server that closed an idle connection (restarted, or its
    // administrator ended it) has said so on the socket already: reading
    // what waits there finds it without sending anything.
    PQconsumeInput(m_connection);
    if (!m_broken && PQstatus(m_connection) == CONNECTION_OK) return true;
    PQreset(m_connection);
    m_broken = PQstatus(m_connection) != CONNECTION_OK;
    return !m_broken;
}

bool PgConnection::lost() const { return m_broken || PQstatus(m_connection) != CONNECTION_OK; }

std::string PgConnection::describe() const {
    const std::string host = PQhost(m_connection) != nullptr ? PQhost(m_connection) : "";
    const std::string port = PQport(m_connection) != nullptr ? PQport(m_connection) : "";
    const std::string db = PQdb(m_connection) != nullptr ? PQdb(m_connection) : "";
    const std::string user = PQuser(m_connection) != nullptr ? PQuser(m_connection) : "";
    return "\"" + (user.empty() ? "" : user + "@") + host + (port.empty() ? "" : ":" + port) + "/" + db + "\"";
}

std::string withoutPassword(const std::string& connection) {
    const auto options = parsedOptions(connection);
    if (!options) return "(connection text not shown)";
    std::string text;
    for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
        if (option->val == nullptr || std::string(option->keyword) == "password") continue;
        if (!text.empty()) text += ' ';
        text += std::string(option->keyword) + "=" + quotedValue(option->val);
    }
    return text;
}

bool carriesPassword(const std::string& connection) {
    const auto options = parsedOptions(connection);
    if (!options) return false;
    for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option)
        if (std::string(option->keyword) == "password" && option->val != nullptr && *option->val != '\0') return true;
    return false;
}
