// The shared device suite over the program's own serial port: devsim on a
// pseudo-terminal reached as "COM1" through a private port map, with the Qt
// event pump in the waits.

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "devicesuite.h"
#include "qt/comportmap.h"
#include "qt/qteventpump.h"
#include "qt/deviceport.h"

namespace {

class QtPtyLine : public DevsimLine {
public:
    explicit QtPtyLine(const std::vector<std::string>& args)
        : DevsimLine(args), m_ini(m_dir.filePath(QStringLiteral("ports.ini"))), m_port(ComPortMap(m_ini)) {}
    SerialPort& port() override { return m_port; }

protected:
    bool openPort(const std::string& path, std::string& error) override {
        QSettings(m_ini, QSettings::IniFormat).setValue(QStringLiteral("ports/COM1"), QString::fromStdString(path));
        QString reason;
        if (m_port.open(reason)) return true;
        error = reason.toStdString();
        return false;
    }

private:
    QTemporaryDir m_dir;
    QString m_ini;
    DevicePort m_port;
};

const LineMaker kQtPtyLine{"QtPortOverPty", makeDevsimLine<QtPtyLine>, true};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Lines, DeviceSuite, ::testing::Values(&kQtPtyLine), lineName);
INSTANTIATE_TEST_SUITE_P(Lines, DeviceFaults, ::testing::Values(&kQtPtyLine), lineName);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
