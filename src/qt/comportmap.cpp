#include "qt/comportmap.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
const QString kGroup = QStringLiteral("ports");

QString key(int number) { return QStringLiteral("COM%1").arg(number); }
}  // namespace

QString ComPortMap::defaultIniPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/ports.ini");
}

QString ComPortMap::defaultDevice(int number) {
    if (number >= 1 && number <= 4) return QStringLiteral("/dev/ttyUSB%1").arg(number - 1);
    if (number >= 5 && number <= 8) return QStringLiteral("/dev/ttyS%1").arg(number - 5);
    if (number >= 9 && number <= kPortCount) return QStringLiteral("/dev/ttyACM%1").arg(number - 9);
    return {};
}

int ComPortMap::portNumber(const QString& portName) {
    if (!portName.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive)) return 0;
    const QString digits = portName.mid(3);
    // toInt would take a sign or blanks; the name has digits only.
    for (const QChar c : digits)
        if (c < u'0' || c > u'9') return 0;
    bool ok = false;
    const int number = digits.toInt(&ok);
    return ok && number >= 1 && number <= kPortCount ? number : 0;
}

ComPortMap::ComPortMap(QString iniPath) : m_iniPath(std::move(iniPath)) {}

QString ComPortMap::devicePath(const QString& portName) const {
    const int number = portNumber(portName);
    if (number == 0) return {};
    QSettings settings(m_iniPath, QSettings::IniFormat);
    settings.beginGroup(kGroup);
    const QString path = settings.value(key(number)).toString().trimmed();
    return path.isEmpty() ? defaultDevice(number) : path;
}

QString ComPortMap::deviceOf(const QString& portOrPath) const {
    return portOrPath.contains(u'/') ? portOrPath : devicePath(portOrPath);
}

bool ComPortMap::setDevicePath(int number, const QString& path) const {
    if (number < 1 || number > kPortCount) return false;
    QDir().mkpath(QFileInfo(m_iniPath).absolutePath());
    QSettings settings(m_iniPath, QSettings::IniFormat);
    settings.setValue(kGroup + u'/' + key(number), path);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool ComPortMap::writeDefaults() const {
    QDir().mkpath(QFileInfo(m_iniPath).absolutePath());
    QSettings settings(m_iniPath, QSettings::IniFormat);
    settings.beginGroup(kGroup);
    for (int number = 1; number <= kPortCount; ++number)
        if (!settings.contains(key(number))) settings.setValue(key(number), defaultDevice(number));
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}
