// The shared device suite over the program's own serial port: devsim on a
// pseudo-terminal reached as "COM1" through a private port map, with the Qt
// event pump in the waits.

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "app/link/comportmap.h"
#include "app/link/qteventpump.h"
#include "app/link/tcomport.h"
#include "devicesuite.h"
#include "link/steadylinkclock.h"

namespace {

class QtPtyLine : public DeviceLine {
public:
    explicit QtPtyLine(const std::vector<std::string>& args)
        : m_process(args), m_ini(m_dir.filePath(QStringLiteral("ports.ini"))), m_port(ComPortMap(m_ini)) {}
    bool open() {
        if (m_process.slavePath().empty()) {
            ADD_FAILURE() << "devsim did not start";
            return false;
        }
        QSettings(m_ini, QSettings::IniFormat)
            .setValue(QStringLiteral("ports/COM1"), QString::fromStdString(m_process.slavePath()));
        QString error;
        if (!m_port.open(error)) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        return true;
    }
    SerialPort& port() override { return m_port; }
    LinkClock& clock() override { return m_clock; }

private:
    DevsimProcess m_process;
    QTemporaryDir m_dir;
    QString m_ini;
    TComPort m_port;
    SteadyLinkClock m_clock;
};

std::unique_ptr<DeviceLine> makeQtPtyLine(const std::vector<std::string>& args) {
    auto line = std::make_unique<QtPtyLine>(args);
    if (!line->open()) return nullptr;
    return line;
}

const LineMaker kQtPtyLine{"QtPortOverPty", makeQtPtyLine, true};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Lines, DeviceSuite, ::testing::Values(&kQtPtyLine), lineName);
INSTANTIATE_TEST_SUITE_P(Lines, DeviceFaults, ::testing::Values(&kQtPtyLine), lineName);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
