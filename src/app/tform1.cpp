#include "app/tform1.h"

#include <QStatusBar>

#include "app/qtext.h"
#include "image/cp1251.h"

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(toQString("Терминальное ПО Brisel18"_w));
    statusBar()->showMessage(toQString("Версия 18.01"_w));
    resize(800, 600);
}
