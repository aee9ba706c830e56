#include <QApplication>

#include "app/tform1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Names the user's configuration folder (~/.config/brisel18 on Linux).
    QApplication::setApplicationName(QStringLiteral("brisel18"));
    TForm1 form;
    form.show();
    return QApplication::exec();
}
