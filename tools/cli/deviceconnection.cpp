#include "deviceconnection.h"

#include <QSettings>

#include "portreport.h"

std::optional<CliFailure> DeviceConnection::open(const std::string& port, EventPump& pump) {
    const QString name = QString::fromStdString(port);
    QString portName = name;
    ComPortMap map;
    if (name.contains(u'/')) {
        m_mapDir = std::make_unique<QTemporaryDir>();
        if (!m_mapDir->isValid())
            return CliFailure{ExitCode::kLinkFailure, "--port " + port + ": no temporary folder for its port map"};
        const QString ini = m_mapDir->filePath(QStringLiteral("ports.ini"));
        QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("ports/COM1"), name);
        map = ComPortMap(ini);
        portName = QStringLiteral("COM1");
    } else if (ComPortMap::portNumber(name) == 0) {
        return CliFailure{ExitCode::kBadInput,
                          "--port " + port + ": give COM1..COM10 (see ports.ini) or a device path such as /dev/ttyUSB0"};
    }
    m_port = std::make_unique<DevicePort>(map);
    m_port->setPort(portName.toUpper());
    QString error;
    if (!m_port->open(error)) {
        // Another owner of the device is a port failure, not the chip's: the
        // line says which device and who has it, and the exit status is 3.
        std::string message = "--port " + port + ": " + (m_port->holder() ? "" : "cannot open ") + error.toStdString();
        // Why, and the cure, so that the operator need not guess.
        const std::string path = m_port->map().devicePath(portName.toUpper()).toLocal8Bit().toStdString();
        for (const std::string& line : adviceLines(checkPort(path, SystemRoots(), UserIdentity::current())))
            message += "\n  " + line;
        return CliFailure{ExitCode::kLinkFailure, message};
    }
    m_link = std::make_unique<DeviceLink>(*m_port, m_clock, pump, m_flags);
    return std::nullopt;
}
