// brisel18-password LEVEL [--file PATH]: sets the access password of level
// 1 or 2. The new password is read from standard input, without echo and
// twice when that is a terminal; only its hash is stored. The file is the
// user's "access.ini" unless --file names another. A level left on its
// default password, which is public, is named afterwards.

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

#include "console/terminalentry.h"
#include "qt/passwordstore.h"
#include "text/cp1251.h"

namespace {

int usage() {
    std::fputs("usage: brisel18-password LEVEL [--file PATH]\n"
               "Sets the password of access level 1 (chip editor, upgrade) or 2 (also the debug\n"
               "window), read from standard input. Passwords are compared in lower case.\n",
               stderr);
    return 2;
}

// The levels that still open with their public default password, each
// with the command that changes it (in the same file).
void tellDefaults(const QString& path, bool namedFile) {
    const std::string file = namedFile ? " --file " + path.toStdString() : std::string();
    for (const int level : PasswordStore(path).levelsOnDefault())
        std::cerr << "brisel18-password: level " << level
                  << " still has its default password; change it with: brisel18-password " << level << file << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The same configuration folder as the program's (~/.config/brisel18).
    QCoreApplication::setApplicationName(QStringLiteral("brisel18"));

    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 1 && !(args.size() == 3 && args[1] == QStringLiteral("--file"))) return usage();
    bool ok = false;
    const int level = args[0].toInt(&ok);
    if (!ok || (level != 1 && level != 2)) return usage();
    const QString path = args.size() == 3 ? args[2] : PasswordStore::defaultIniPath();

    const std::optional<std::string> first = readHiddenLine("New password: ");
    if (!first) return usage();
    // A typed password is not seen, so a slip would lock the level away; a
    // piped one is what the script meant.
    if (inputIsTerminal()) {
        const std::optional<std::string> second = readHiddenLine("Again: ");
        if (!second || *second != *first) {
            std::fputs("brisel18-password: the two entries differ; nothing changed\n", stderr);
            return 1;
        }
    }
    // The program compares Windows-1251 texts.
    const std::optional<std::string> password = cp1251::fromUtf8(*first);
    if (!password) {
        std::fputs("brisel18-password: the password has characters Windows-1251 cannot hold; nothing changed\n",
                   stderr);
        return 1;
    }
    QString error;
    if (!SetAccessPassword(level, *password, error, path)) {
        std::cerr << "brisel18-password: " << error.toStdString() << "; nothing changed\n";
        return 1;
    }
    std::cerr << "brisel18-password: level " << level << " password set in " << path.toStdString() << "\n";
    tellDefaults(path, args.size() == 3);
    return 0;
}
