#include "qt/joboptionsstore.h"

#include <QSettings>
#include <QStandardPaths>

#include "floor/pgconnection.h"

namespace {
const QString kUsedOnly = QStringLiteral("jobs/UsedOnly");
const QString kFailFast = QStringLiteral("jobs/FailFast");
const QString kKeepData = QStringLiteral("jobs/KeepData");
const QString kLogFile = QStringLiteral("jobs/LogFile");
const QString kClearBeforeOpen = QStringLiteral("files/ClearBeforeOpen");
const QString kFloorConnection = QStringLiteral("floor/Connection");
const QString kFloorBatch = QStringLiteral("floor/Batch");

bool written(const QString& iniPath, const QString& key, const QString& value) {
    QSettings settings(iniPath, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
}  // namespace

QString JobOptionsStore::defaultIniPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/settings.ini");
}

JobOptionsStore::JobOptionsStore(QString iniPath) : m_iniPath(std::move(iniPath)) {}

JobOptions JobOptionsStore::load() const {
    const QSettings settings(m_iniPath, QSettings::IniFormat);
    JobOptions options;
    options.usedOnly = settings.value(kUsedOnly, false).toBool();
    options.failFast = settings.value(kFailFast, false).toBool();
    options.keepData = settings.value(kKeepData, false).toBool();
    options.logFile = settings.value(kLogFile).toString().toStdString();
    return options;
}

bool JobOptionsStore::save(const JobOptions& options) const {
    QSettings settings(m_iniPath, QSettings::IniFormat);
    settings.setValue(kUsedOnly, options.usedOnly);
    settings.setValue(kFailFast, options.failFast);
    settings.setValue(kKeepData, options.keepData);
    settings.setValue(kLogFile, QString::fromStdString(options.logFile));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool JobOptionsStore::clearsBeforeOpen() const {
    return QSettings(m_iniPath, QSettings::IniFormat).value(kClearBeforeOpen, false).toBool();
}

bool JobOptionsStore::setClearsBeforeOpen(bool clear) const {
    QSettings settings(m_iniPath, QSettings::IniFormat);
    settings.setValue(kClearBeforeOpen, clear);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString JobOptionsStore::floorConnection() const {
    return QSettings(m_iniPath, QSettings::IniFormat).value(kFloorConnection).toString();
}

bool JobOptionsStore::setFloorConnection(const QString& connection) const {
    if (carriesPassword(connection.toStdString())) return false;
    return written(m_iniPath, kFloorConnection, connection);
}

QString JobOptionsStore::floorBatch() const {
    return QSettings(m_iniPath, QSettings::IniFormat).value(kFloorBatch).toString();
}

bool JobOptionsStore::setFloorBatch(const QString& batch) const { return written(m_iniPath, kFloorBatch, batch); }
