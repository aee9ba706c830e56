// "brisel18-cli ports" and "doctor" as a user runs them, on devsim's
// pseudo-terminal: the port map's device listed with its port; the
// doctor's answers for a device held by another process (the lockholder
// helper), a terminal a user who is not root may not open, and a device
// that is not there; a job given such a port fails with the same cause and
// cure. The doctor also fails each access level still on its default
// password, and exits 0 only when every check passed.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <string>

#include "childprocess.h"
#include "clirun.h"
#include "devsimfolder.h"
#include "session/accesslevel.h"
#include "shellcommand.h"

namespace fs = std::filesystem;

namespace {

// devsim on a pseudo-terminal linked as dir/com1, and a configuration
// folder whose port map points COM3 at the link.
class Machine {
public:
    Machine() {
        fs::create_directories(dir() / "config/brisel18");
        std::ofstream(dir() / "config/brisel18/ports.ini") << "[ports]\nCOM3=" << link().string() << "\n";
        m_devsim.plug("com1", {"--no-line-time"});
    }

    const fs::path& dir() const { return m_devsim.dir(); }

    // The access levels given passwords of their own, as an administrator
    // does with brisel18-password; the others keep their defaults.
    void changePasswords(const std::vector<int>& levels) const {
        std::ofstream ini(dir() / "config/brisel18/access.ini");
        ini << "[access]\n";
        for (const int level : levels) ini << "Level" << level << "=\"" << HashPassword("heron lake").value() << "\"\n";
    }
    fs::path link() const { return dir() / "com1"; }
    const std::string& pts() const { return m_devsim.terminal(1); }

    // prefix goes before the program (another user to run it as).
    CliRun run(const std::string& args, const std::string& prefix = "") const {
        return runCli(dir(), args, "", prefix);
    }

private:
    DevsimFolder m_devsim;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
}  // namespace

TEST(CliPorts, TheMapsDeviceIsListedWithItsPort) {
    const Machine machine;
    ASSERT_FALSE(machine.pts().empty());
    const CliRun listed = machine.run("ports");
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_TRUE(contains(listed.out, machine.pts())) << listed.out;
    EXPECT_TRUE(contains(listed.out, "mapped as " + machine.link().string())) << listed.out;

    const CliRun json = machine.run("ports --json");
    ASSERT_EQ(json.status, 0) << json.err;
    bool found = false;
    for (const QJsonValue& port : QJsonDocument::fromJson(QByteArray::fromStdString(json.out))["ports"].toArray()) {
        if (port["device"].toString().toStdString() != machine.pts()) continue;
        found = true;
        EXPECT_EQ(port["ports"].toArray(), QJsonArray{QStringLiteral("COM3")});
        EXPECT_EQ(port["mappedAs"].toString().toStdString(), machine.link().string());
        EXPECT_TRUE(port["access"].toBool());
    }
    EXPECT_TRUE(found) << json.out;
}

TEST(CliDoctor, AllWellOnAFreeTerminal) {
    const Machine machine;
    machine.changePasswords({1, 2});
    ASSERT_FALSE(machine.pts().empty());
    const CliRun doctor = machine.run("doctor --port COM3");
    EXPECT_EQ(doctor.status, 0) << doctor.out << doctor.err;
    EXPECT_TRUE(contains(doctor.out, "COM3 -> " + machine.link().string())) << doctor.out;
    EXPECT_FALSE(contains(doctor.out, "PROBLEM")) << doctor.out;
}

// A level on its public default password is a problem the doctor fails
// (exit 1, for a script), with the command that changes it, and never
// names the password.
TEST(CliDoctor, ALevelOnItsDefaultPasswordFailsTheCheck) {
    const struct {
        std::vector<int> changed;
        bool level1Ok;
        bool level2Ok;
        int status;
    } cases[] = {
        {{}, false, false, 1},
        {{1}, true, false, 1},
        {{2}, false, true, 1},
        {{1, 2}, true, true, 0},
    };
    for (const auto& c : cases) {
        const Machine machine;
        machine.changePasswords(c.changed);
        const CliRun doctor = machine.run("doctor --port COM3");
        EXPECT_EQ(doctor.status, c.status) << doctor.out << doctor.err;
        const bool oks[] = {c.level1Ok, c.level2Ok};
        for (const int level : {1, 2}) {
            const std::string name = "level " + std::to_string(level);
            EXPECT_EQ(contains(doctor.out, "password PROBLEM  " + name + " still has its default password"),
                      !oks[level - 1])
                << doctor.out;
            EXPECT_EQ(contains(doctor.out, "brisel18-password " + std::to_string(level)), !oks[level - 1])
                << doctor.out;
        }
        for (const std::string_view password : {kDefaultLevel1Password, kDefaultLevel2Password})
            EXPECT_FALSE(contains(doctor.out + doctor.err, std::string(password)));

        const CliRun json = machine.run("doctor --port COM3 --json");
        EXPECT_EQ(json.status, c.status) << json.err;
        const QJsonArray checks =
            QJsonDocument::fromJson(QByteArray::fromStdString(json.out))["passwords"]["checks"].toArray();
        ASSERT_EQ(checks.size(), 2) << json.out;
        EXPECT_EQ(checks[0]["ok"].toBool(), c.level1Ok) << json.out;
        EXPECT_EQ(checks[1]["ok"].toBool(), c.level2Ok) << json.out;
    }
}

// What a script reads from the doctor's status: 3 when the port cannot
// be opened, whatever else it found; else 1 when any check found a
// problem; 0 only when every check passed.
TEST(CliDoctor, ExitsZeroOnlyWhenEveryCheckPasses) {
    const struct {
        const char* name;
        bool passwordsChanged;
        bool deviceThere;
        int status;
    } cases[] = {
        {"all well", true, true, 0},
        {"default passwords", false, true, 1},
        {"no device", true, false, 3},
        {"no device, default passwords", false, false, 3},
    };
    for (const auto& c : cases) {
        const Machine machine;
        if (c.passwordsChanged) machine.changePasswords({1, 2});
        const std::string port = c.deviceThere ? "COM3" : quoted((machine.dir() / "gone").string());
        const CliRun doctor = machine.run("doctor --port " + port);
        EXPECT_EQ(doctor.status, c.status) << c.name << "\n" << doctor.out << doctor.err;
    }
}

TEST(CliDoctor, ADeviceHeldByAnotherProcessNamesIt) {
    const Machine machine;
    ASSERT_FALSE(machine.pts().empty());
    ChildProcess holder({BRISEL_LOCKHOLDER_PATH, machine.link().string()}, ChildProcess::Stream::kStdout);
    const std::string said = holder.lineContaining("");
    ASSERT_EQ(said.rfind("open\t", 0), 0u) << said;
    const std::string owner = "in use by process " + said.substr(5) + " (lockholder)";

    const CliRun doctor = machine.run("doctor --port " + quoted(machine.pts()));
    EXPECT_EQ(doctor.status, 3);
    EXPECT_TRUE(contains(doctor.out, "owner    PROBLEM  " + owner)) << doctor.out;
    EXPECT_TRUE(contains(doctor.out, "end that program or close its port")) << doctor.out;

    const CliRun job = machine.run("blank --chip PIC16F877A --port COM3");
    EXPECT_EQ(job.status, 3);
    EXPECT_TRUE(contains(job.err, owner)) << job.err;
    EXPECT_TRUE(contains(job.err, "end that program or close its port")) << job.err;
}

// Run as root, the doctor runs as "nobody" (setpriv), whom the terminal's
// mode keeps out; run as another user, the terminal is made unreadable to
// that user, its owner.
TEST(CliDoctor, ATerminalTheUserMayNotOpen) {
    const Machine machine;
    ASSERT_FALSE(machine.pts().empty());
    std::string prefix;
    if (::geteuid() == 0) {
        if (std::system("command -v setpriv > /dev/null") != 0) GTEST_SKIP() << "setpriv (util-linux) is missing";
        ASSERT_EQ(::chmod(machine.pts().c_str(), 0600), 0);
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    } else {
        ASSERT_EQ(::chmod(machine.pts().c_str(), 0000), 0);
    }
    const CliRun doctor = machine.run("doctor --port " + quoted(machine.pts()), prefix);
    EXPECT_EQ(doctor.status, 3) << doctor.err;
    EXPECT_TRUE(contains(doctor.out, "access   PROBLEM  permission denied: " + machine.pts() + " belongs to"))
        << doctor.out << doctor.err;
    EXPECT_TRUE(contains(doctor.out, "sudo chmod 660 " + machine.pts())) << doctor.out;
    EXPECT_FALSE(contains(doctor.out, "owner    PROBLEM")) << doctor.out;
}

TEST(CliDoctor, AMissingDeviceListsThoseThereAre) {
    const Machine machine;
    ASSERT_FALSE(machine.pts().empty());
    const std::string gone = (machine.dir() / "gone").string();
    const CliRun doctor = machine.run("doctor --port " + quoted(gone));
    EXPECT_EQ(doctor.status, 3);
    EXPECT_TRUE(contains(doctor.out, "device   PROBLEM  no device at " + gone)) << doctor.out;
    // This machine's own serial devices, whichever they are.
    EXPECT_TRUE(contains(doctor.out, "the serial devices here:") ||
                contains(doctor.out, "no serial device is plugged in"))
        << doctor.out;

    const CliRun job = machine.run("version --port " + quoted(gone));
    EXPECT_EQ(job.status, 3);
    EXPECT_TRUE(contains(job.err, "no device at " + gone)) << job.err;
}
