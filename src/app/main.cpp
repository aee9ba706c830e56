#include <QApplication>

#include <cstdio>

#include "app/mainwindow/mainwindow.h"
#include "qt/qttranslations.h"
#include "system/installedlayout.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Names the user's configuration folder (~/.config/brisel18 on Linux).
    QApplication::setApplicationName(QStringLiteral("brisel18"));
    installQtTranslations(app);
    // Installed, the program's files live in the user's data folder.
    if (const auto layout = installedLayout(QCoreApplication::applicationFilePath().toLocal8Bit().toStdString())) {
        std::string error;
        if (!enterDataFolder(*layout, error)) std::fprintf(stderr, "brisel18: %s\n", error.c_str());
    }
    MainWindow form;
    // The operator declined to create the chip database, or it could not be
    // made: nothing was shown and nothing is saved.
    if (!form.started()) return 0;
    form.show();
    form.enterOperatorModeIfSet();
    return QApplication::exec();
}
