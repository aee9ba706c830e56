#pragma once
// Where the two access passwords live: "access.ini" in the user's
// configuration folder, beside "ports.ini", group [access], keys Level1 and
// Level2, each a libsodium Argon2id hash string. The file is made on first
// use from the hashes of the default passwords; an administrator changes a
// password with SetAccessPassword (the command-line tool calls it). No
// password is ever written, shown or logged in the clear.

#include <QString>
#include <optional>
#include <string_view>
#include <vector>

#include "session/accesslevel.h"

class PasswordStore {
public:
    // The settings file in the application's configuration folder.
    static QString defaultIniPath();

    explicit PasswordStore(QString iniPath = defaultIniPath());

    // The stored hashes; a level without a stored hash gets the default
    // password's hash, written back so that the next run finds it. When the
    // file cannot be written the defaults still hold for this run. A stored
    // value that is no hash is kept as it is and opens nothing.
    PasswordHashes hashes() const;

    // Sets the password of level 1 or 2 (kept in lower case). False, with a
    // reason in error, for another level, an empty password, or a file that
    // cannot be written.
    bool setPassword(int level, std::string_view password, QString& error) const;

    // The levels (1, 2, ascending) that still open with their default
    // password, which is public: the stored hash is the default's, or there
    // is none and the next use would store it. Writes nothing. Takes as long
    // as a password check of each level (about half a second each), so a
    // window asks it beside its interface.
    std::vector<int> levelsOnDefault() const;

    const QString& iniPath() const { return m_iniPath; }

private:
    QString m_iniPath;
};

// SetAccessPassword(level, password): the administrator's way to change a
// password, for the command-line tool. password is Windows-1251.
bool SetAccessPassword(int level, std::string_view password, QString& error,
                       const QString& iniPath = PasswordStore::defaultIniPath());
