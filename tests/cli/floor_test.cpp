// Stations of a production floor: brisel18-cli processes taking one
// batch's numbers from a real PostgreSQL server, each over devsim
// programmers, as a floor meets them: many at once, killed mid-unit, the
// server stopped under them, and a password that must not show.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "devsimline.h"
#include "floor/pgconnection.h"
#include "floordatabase.h"

namespace {
const std::string kProgram = "program " + quoted(kDemo) + " --chip PIC16F877A";

std::string floorOption(const std::string& connection) { return " --floor " + ::quoted(connection); }

// The floor's tables and batch B (numbers 1000 to 1199 as four RETLWs at
// 7F0h, as serialOnChip reads them) made through the tool.
void makeBatch(const Line& line, const std::string& connection, const std::string& extra = "") {
    const CliRun init = line.run("floor init" + floorOption(connection));
    ASSERT_EQ(init.status, 0) << init.out << init.err;
    const CliRun made = line.run("floor batch new B --chip PIC16F877A --image " + quoted(kDemo) +
                                 " --serial-first 1000 --serial-last 1199 --serial-at 7F0h" + extra +
                                 floorOption(connection));
    ASSERT_EQ(made.status, 0) << made.out << made.err;
}

// How many numbers of batch B are in state.
std::int64_t numbersIn(PgConnection& admin, const std::string& state) {
    std::string error;
    const std::optional<PgRows> rows =
        admin.run("SELECT count(*) FROM floor_numbers WHERE state = $1", {state}, error);
    return rows ? rows->number(0, 0) : -1;
}

// Waits until the floor holds more than count reserved numbers; false
// after half a minute.
bool reservedBeyond(PgConnection& admin, std::int64_t count) {
    for (int i = 0; i < 3000; ++i) {
        if (numbersIn(admin, "reserved") > count) return true;
        ::usleep(10'000);
    }
    return false;
}

// The serial numbers of the units a run's JSON document says passed, over
// all its ports.
std::vector<unsigned> passedSerials(const std::string& json) {
    std::vector<unsigned> serials;
    const QJsonObject document = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    for (const QJsonValue port : document.value(QStringLiteral("ports")).toArray())
        for (const QJsonValue unit : port.toObject().value(QStringLiteral("chips")).toArray())
            if (unit.toObject().value(QStringLiteral("pass")).toBool())
                serials.push_back(unit.toObject().value(QStringLiteral("serial")).toString().toUInt());
    return serials;
}
}  // namespace

TEST(FloorStation, MistakesAreFoundBeforeAnyPortOpens) {
    FloorDatabase database;
    SKIP_WITHOUT_FLOOR(database);
    Line line({});
    makeBatch(line, database.connection());
    const std::string floor = floorOption(database.connection());
    for (const char* made : {"floor batch new Small --chip PIC12F675 --serial-at 3F0h --serial-words 2",
                                    "floor batch new Other --chip PIC16F877A --serial-at 7F0h"}) {
        const CliRun run = line.run(std::string(made) + " --image " + quoted(kDatabase) + " --serial-first 1 --serial-last 9" + floor);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    const struct {
        std::string args;
        int status;
        std::string says;
    } cases[] = {
        {floor, 2, "--floor goes with --batch NAME"},
        {" --batch B --serial 5" + floor, 2, "sets the serial numbers and where they go"},
        {" --batch Nope" + floor, 2, "no batch named \"Nope\""},
        {" --batch Small" + floor, 2, "is a batch of PIC12/PIC12F675, not of PIC16/PIC16F877A"},
        {" --batch Other" + floor, 2, "is not the image of batch Other: its SHA-256 is"},
        {" --batch B", 2, "no production floor given"},
        {" --batch B --floor 'host=/nowhere dbname=floor'", 3, "cannot reach the floor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun run = line.run(kProgram + " --port /nowhere/tty" + c.args);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("/nowhere/tty"), std::string::npos) << run.err;
    }
    PgConnection& admin = database.admin();
    EXPECT_EQ(numbersIn(admin, "reserved"), 0);
}

// Eight stations of two programmers each work one batch at once, some
// programmers with a weak word that fails one unit. Every passing unit's
// chip holds a number of its own, and the floor's records and report say
// what the stations did.
TEST(FloorStation, EightStationsShareOneBatchAndTheReportAddsUp) {
    FloorDatabase database;
    SKIP_WITHOUT_FLOOR(database);
    constexpr int kStations = 8;
    constexpr int kRounds = 12;
    // One folder of sixteen programmers: station s has the 2s+1th and 2s+2th.
    std::vector<std::vector<std::string>> programmers;
    for (int s = 0; s < kStations; ++s) {
        std::vector<std::string> weak{"--no-line-time"};
        if (s % 2 == 0) weak.insert(weak.end(), {"--weak-write", "0:" + std::to_string(3 + s)});
        programmers.push_back(weak);
        programmers.push_back({"--no-line-time"});
    }
    Line line(programmers);
    ASSERT_TRUE(line.ready());
    makeBatch(line, database.connection());
    std::vector<CliRun> runs(kStations);
    std::vector<std::thread> stations;
    for (int s = 0; s < kStations; ++s)
        stations.emplace_back([&, s] {
            // Each station's output files of its own: a folder per station.
            const fs::path folder = line.dir() / ("s" + std::to_string(s));
            fs::create_directory(folder);
            runs[static_cast<std::size_t>(s)] =
                runCli(folder,
                       kProgram + " --port " + line.port(2 * s + 1) + "," + line.port(2 * s + 2) +
                           " --loop --json --batch B --station s" + std::to_string(s) +
                           floorOption(database.connection()),
                       std::string(kRounds - 1, '\n') + "q\n");
        });
    for (std::thread& station : stations) station.join();

    std::multiset<unsigned> passed;
    for (int s = 0; s < kStations; ++s) {
        const CliRun& run = runs[static_cast<std::size_t>(s)];
        EXPECT_EQ(run.status, s % 2 == 0 ? 1 : 0) << run.out << run.err;
        for (const unsigned serial : passedSerials(run.out)) passed.insert(serial);
        // The chips in place hold the numbers of the last units passed there.
        for (int n : {2 * s + 1, 2 * s + 2}) {
            const std::optional<unsigned> serial = serialOnChip(line, n);
            ASSERT_TRUE(serial);
            EXPECT_EQ(passed.count(*serial), 1u) << *serial;
        }
    }
    const std::size_t failed = kStations / 2;
    EXPECT_EQ(passed.size(), kStations * 2 * kRounds - failed);
    EXPECT_EQ(std::set<unsigned>(passed.begin(), passed.end()).size(), passed.size());

    const CliRun report = line.run("floor report --batch B --json" + floorOption(database.connection()));
    ASSERT_EQ(report.status, 0) << report.err;
    const QJsonObject batch = QJsonDocument::fromJson(QByteArray::fromStdString(report.out))
                                  .object()
                                  .value(QStringLiteral("batches"))
                                  .toArray()
                                  .at(0)
                                  .toObject();
    EXPECT_EQ(batch.value(QStringLiteral("unitsPassed")).toInteger(), static_cast<qint64>(passed.size()));
    EXPECT_EQ(batch.value(QStringLiteral("unitsFailed")).toInteger(), static_cast<qint64>(failed));
    EXPECT_EQ(batch.value(QStringLiteral("passedNumbers")).toInteger(), static_cast<qint64>(passed.size()));
    EXPECT_EQ(batch.value(QStringLiteral("passedNumbers")).toInteger() +
                  batch.value(QStringLiteral("open")).toArray().size(),
              batch.value(QStringLiteral("handedOut")).toInteger());
    EXPECT_EQ(batch.value(QStringLiteral("lines")).toArray().size(), kStations * 2);
    // The store's passed numbers are the devices'.
    std::string error;
    const std::optional<PgRows> stored = database.admin().run(
        "SELECT number FROM floor_numbers WHERE state = 'passed' ORDER BY number", {}, error);
    ASSERT_TRUE(stored) << error;
    std::set<unsigned> storedNumbers;
    for (int row = 0; row < stored->count(); ++row) storedNumbers.insert(static_cast<unsigned>(stored->number(row, 0)));
    EXPECT_EQ(storedNumbers, std::set<unsigned>(passed.begin(), passed.end()));
}

// A station killed at random moments of its units, ten times: each killed
// unit's number stays reserved, is never handed out again and is listed
// for the supervisor; no number ends on two chips.
TEST(FloorStation, AStationKilledMidUnitLeavesItsNumberReservedForReconcile) {
    FloorDatabase database;
    SKIP_WITHOUT_FLOOR(database);
    // A programmer per kill, at the line's pace, so that a unit takes
    // seconds and the kill lands inside it; one more for the next unit.
    std::vector<std::vector<std::string>> programmers(10);
    programmers.push_back({"--no-line-time"});
    Line line(programmers);
    ASSERT_TRUE(line.ready());
    makeBatch(line, database.connection());
    PgConnection& admin = database.admin();
    std::mt19937 random(20261217);
    std::set<unsigned> onChips;
    for (int kill = 0; kill < 10; ++kill) {
        SCOPED_TRACE(kill);
        const std::int64_t reserved = numbersIn(admin, "reserved");
        BackgroundCli station = line.start(kProgram + " --port " + line.port(kill + 1) + " --loop --batch B" +
                                           floorOption(database.connection()));
        ASSERT_TRUE(reservedBeyond(admin, reserved));
        ::usleep(std::uniform_int_distribution<unsigned>(0, 1'500'000)(random));
        station.signal(SIGKILL);
        const CliRun killed = station.finish();
        EXPECT_EQ(killed.out.find(": pass"), std::string::npos) << killed.out;
        EXPECT_EQ(numbersIn(admin, "reserved"), reserved + 1);
        if (const std::optional<unsigned> serial = serialOnChip(line, kill + 1)) {
            EXPECT_TRUE(onChips.insert(*serial).second);
        }
    }
    EXPECT_EQ(numbersIn(admin, "passed"), 0);
    const CliRun reconcile = line.run("floor reconcile --batch B --json" + floorOption(database.connection()));
    ASSERT_EQ(reconcile.status, 0) << reconcile.err;
    const QJsonArray listed =
        QJsonDocument::fromJson(QByteArray::fromStdString(reconcile.out)).object().value(QStringLiteral("reserved")).toArray();
    ASSERT_EQ(listed.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(listed.at(i).toObject().value(QStringLiteral("number")).toString(), QString::number(1000 + i));
    // The next unit takes the next number, and the supervisor gives one up.
    const CliRun run = line.run(kProgram + " --port " + line.port(11) + " --batch B" + floorOption(database.connection()));
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(serialOnChip(line, 11), 1010u);
    const CliRun voided = line.run("floor reconcile --batch B --void 1003" + floorOption(database.connection()));
    EXPECT_EQ(voided.status, 0) << voided.err;
    EXPECT_EQ(numbersIn(admin, "voided"), 1);
    // A number is passed only on a chip that verifies as its unit.
    const CliRun stamped = line.run(kProgram + " --port " + line.port(11) + " --serial 1004 --serial-at 7F0h");
    ASSERT_EQ(stamped.status, 0) << stamped.out << stamped.err;
    const std::string pass = "floor reconcile --batch B --port " + line.port(11) + " --image " + quoted(kDemo) +
                             floorOption(database.connection()) + " --pass ";
    EXPECT_EQ(line.run(pass + "1005").status, 1);
    EXPECT_EQ(line.run(pass + "1003").status, 2);  // voided already
    const CliRun passed = line.run(pass + "1004");
    EXPECT_EQ(passed.status, 0) << passed.out << passed.err;
    EXPECT_EQ(numbersIn(admin, "passed"), 2);
    EXPECT_EQ(numbersIn(admin, "reserved"), 8);
}

namespace {
// A cluster of the test's own (scripts/floorserver.sh), for a test that
// stops the server under its stations; gone with the object.
class OwnCluster {
public:
    OwnCluster() {
        if (std::getenv("BRISEL_FLOOR_TEST") == nullptr) return;  // no server can run here
        FILE* start = ::popen(("bash " + script() + " start").c_str(), "r");
        if (start == nullptr) return;
        char buffer[512];
        std::string out;
        while (std::fgets(buffer, sizeof buffer, start) != nullptr) out += buffer;
        if (::pclose(start) != 0) return;
        m_dir = valueOf(out, "BRISEL_FLOOR_DIR='");
        m_connection = valueOf(out, "BRISEL_FLOOR_TEST='");
    }
    ~OwnCluster() {
        if (!m_dir.empty()) std::system(("bash " + script() + " stop " + ::quoted(m_dir)).c_str());
    }
    bool running() const { return !m_connection.empty(); }
    const std::string& connection() const { return m_connection; }
    bool stop() const { return std::system(("bash " + script() + " restart-stop " + ::quoted(m_dir)).c_str()) == 0; }
    bool start() const { return std::system(("bash " + script() + " restart-start " + ::quoted(m_dir)).c_str()) == 0; }

private:
    static std::string script() { return ::quoted(std::string(BRISEL_SOURCE_DIR) + "/scripts/floorserver.sh"); }
    static std::string valueOf(const std::string& out, const std::string& key) {
        const std::size_t at = out.find(key);
        if (at == std::string::npos) return {};
        const std::size_t from = at + key.size();
        return out.substr(from, out.find('\'', from) - from);
    }
    std::string m_dir;
    std::string m_connection;
};
}  // namespace

// The server goes down while a unit is on its chip: the station records
// what it can, stops with a clear word, and after the server is back the
// next run goes on from the right number, nothing lost.
TEST(FloorStation, AServerStoppedMidBatchStopsTheLineAndTheNextRunGoesOn) {
    OwnCluster cluster;
    if (!cluster.running()) GTEST_SKIP() << "no PostgreSQL test cluster can be started here";
    Line line({{"--no-line-time"}, {"--no-line-time", "--hang-at-read-end", "1"}});
    ASSERT_TRUE(line.ready());
    makeBatch(line, cluster.connection());
    const std::string floor = floorOption(cluster.connection());
    const CliRun first = line.run(kProgram + " --port " + line.port(1) + " --loop --batch B --log units.csv" + floor,
                                  "\nq\n");
    ASSERT_EQ(first.status, 0) << first.out << first.err;

    // The unit's verify hangs at its end; the server stops; the unit ends.
    BackgroundCli station =
        line.start(kProgram + " --port " + line.port(2) + " --loop --batch B --log units2.csv" + floor);
    ASSERT_TRUE(line.devsimSays(2, "hanging at the end of read 1"));
    ASSERT_TRUE(cluster.stop());
    line.unplug(2);
    const CliRun stopped = station.finish();
    EXPECT_NE(stopped.status, 0);
    EXPECT_NE(stopped.err.find("the connection to the floor"), std::string::npos) << stopped.err;
    EXPECT_NE(stopped.err.find("the number stays reserved, for \"brisel18-cli floor reconcile\""), std::string::npos)
        << stopped.err;
    EXPECT_NE(stopped.err.find("the line stops here"), std::string::npos) << stopped.err;

    // With the server down no unit starts.
    const CliRun down = line.run(kProgram + " --port " + line.port(1) + " --batch B" + floor);
    EXPECT_EQ(down.status, 3) << down.out << down.err;
    EXPECT_NE(down.err.find("cannot reach the floor"), std::string::npos) << down.err;

    ASSERT_TRUE(cluster.start());
    const CliRun again = line.run(kProgram + " --port " + line.port(1) + " --batch B --log units.csv" + floor);
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_NE(again.out.find("chip 1: pass, serial 1003"), std::string::npos) << again.out;
    const CliRun report = line.run("floor report --batch B" + floor);
    EXPECT_NE(report.out.find("4 handed out, 3 on passed units"), std::string::npos) << report.out;
    EXPECT_NE(report.out.find("  1002  reserved by "), std::string::npos) << report.out;
    // The local log has every unit once, the cut-off one among them.
    EXPECT_EQ(lines(readAll(line.dir() / "units.csv")).size(), 4u);
}

// A station signs in with a password in its connection text: the password
// is in no output, no log, no record of the floor, and not in the
// station's command line as other users see it.
TEST(FloorStation, APasswordInTheConnectionShowsNowhere) {
    FloorDatabase database;
    SKIP_WITHOUT_FLOOR(database);
    Line line({{"--no-line-time"}});
    ASSERT_TRUE(line.ready());
    makeBatch(line, database.connection());
    const std::string secret = "Pw-7f3Kq9";
    const std::string signedIn = database.connectionAs("floor_station_pw", secret);
    BackgroundCli station =
        line.start(kProgram + " --port " + line.port(1) + " --loop --batch B --log units.csv" + floorOption(signedIn));
    ASSERT_TRUE(reservedBeyond(database.admin(), 0) || numbersIn(database.admin(), "passed") > 0);
    const std::string commandLine = readAll("/proc/" + std::to_string(station.pid()) + "/cmdline");
    EXPECT_NE(commandLine.find("--floor"), std::string::npos);
    EXPECT_EQ(commandLine.find(secret), std::string::npos) << commandLine;
    ASSERT_TRUE(station.type("q\n"));
    const CliRun run = station.finish();
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("keep it in libpq's password file"), std::string::npos) << run.err;
    // A wrong password is refused without being repeated.
    const CliRun refused = line.run("floor report" + floorOption(database.connectionAs("floor_station_pw", secret) +
                                                                 "x"));
    EXPECT_EQ(refused.status, 3) << refused.err;
    std::string stored;
    std::string error;
    for (const char* table : {"floor_batches", "floor_numbers", "floor_units"}) {
        const std::optional<PgRows> rows =
            database.admin().run(std::string("SELECT string_agg(t::text, ' ') FROM ") + table + " t", {}, error);
        ASSERT_TRUE(rows) << error;
        stored += rows->text(0, 0);
    }
    for (const std::string& text : {run.out, run.err, refused.out, refused.err, readAll(line.dir() / "units.csv"), stored})
        EXPECT_EQ(text.find(secret), std::string::npos) << text;
}
