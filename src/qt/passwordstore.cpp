#include "qt/passwordstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
const QString kGroup = QStringLiteral("access");

QString key(int level) { return QStringLiteral("Level%1").arg(level); }

std::string_view defaultPassword(int level) { return level == 1 ? kDefaultLevel1Password : kDefaultLevel2Password; }

// An administrator who edits the file and leaves the value unquoted makes
// QSettings read its commas as a list.
std::string storedHash(const QVariant& stored) {
    const QString text =
        stored.typeId() == QMetaType::QStringList ? stored.toStringList().join(QLatin1Char(',')) : stored.toString();
    return text.toStdString();
}

// Hashes are no secret, but nobody else has any business changing them.
void keepPrivate(const QString& path) { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner); }
}  // namespace

QString PasswordStore::defaultIniPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/access.ini");
}

PasswordStore::PasswordStore(QString iniPath) : m_iniPath(std::move(iniPath)) {}

PasswordHashes PasswordStore::hashes() const {
    QSettings settings(m_iniPath, QSettings::IniFormat);
    settings.beginGroup(kGroup);
    std::string found[2];
    bool added = false;
    for (int level = 1; level <= 2; ++level) {
        const QVariant stored = settings.value(key(level));
        if (stored.isValid()) {
            found[level - 1] = storedHash(stored);
            continue;
        }
        if (const auto hash = HashPassword(defaultPassword(level))) {
            found[level - 1] = *hash;
            settings.setValue(key(level), QString::fromStdString(*hash));
            added = true;
        }
    }
    settings.endGroup();
    if (added) {
        QDir().mkpath(QFileInfo(m_iniPath).absolutePath());
        settings.sync();
        keepPrivate(m_iniPath);
    }
    return {found[0], found[1]};
}

bool PasswordStore::setPassword(int level, std::string_view password, QString& error) const {
    if (level != 1 && level != 2) {
        error = QStringLiteral("the access level must be 1 or 2");
        return false;
    }
    const std::optional<std::string> text = StoredPasswordText(password);
    if (!text) {
        error = QStringLiteral("the password must not be empty");
        return false;
    }
    const std::optional<std::string> hash = HashPassword(*text);
    if (!hash) {
        error = QStringLiteral("the password could not be hashed");
        return false;
    }
    // The other level gets its default hash first if the file is new.
    hashes();
    QDir().mkpath(QFileInfo(m_iniPath).absolutePath());
    QSettings settings(m_iniPath, QSettings::IniFormat);
    settings.setValue(kGroup + QLatin1Char('/') + key(level), QString::fromStdString(*hash));
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        error = QStringLiteral("cannot write ") + m_iniPath;
        return false;
    }
    keepPrivate(m_iniPath);
    return true;
}

std::vector<int> PasswordStore::levelsOnDefault() const {
    QSettings settings(m_iniPath, QSettings::IniFormat);
    settings.beginGroup(kGroup);
    std::vector<int> levels;
    for (int level = 1; level <= 2; ++level) {
        const QVariant stored = settings.value(key(level));
        if (!stored.isValid() || PasswordMatches(storedHash(stored), defaultPassword(level))) levels.push_back(level);
    }
    return levels;
}

bool SetAccessPassword(int level, std::string_view password, QString& error, const QString& iniPath) {
    return PasswordStore(iniPath).setPassword(level, password, error);
}
