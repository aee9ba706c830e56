#include <QApplication>

#include "app/mainwindow/tform1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Names the user's configuration folder (~/.config/brisel18 on Linux).
    QApplication::setApplicationName(QStringLiteral("brisel18"));
    TForm1 form;
    // The operator declined to create the chip database, or it could not be
    // made: nothing was shown and nothing is saved.
    if (!form.started()) return 0;
    form.show();
    return QApplication::exec();
}
