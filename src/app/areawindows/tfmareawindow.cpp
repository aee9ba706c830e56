#include "app/areawindows/tfmareawindow.h"

#include <QVBoxLayout>

#include "app/views/tmyhexgrid.h"
#include "qt/qtext.h"
#include "text/cp1251.h"

TFmAreaWindow::TFmAreaWindow(const QString& caption, QWidget* parent) : QDialog(parent), m_grid(new TMyHexGrid(this)) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setModal(false);
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(11);
    setFont(bold);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    m_grid->setPrScrFormat(0);
    setFixedSize(440, 84);
    // The close box, Escape and a close by the program all end here.
    connect(this, &QDialog::finished, this, [this] { emit shownChanged(false); });
}

void TFmAreaWindow::showArea() {
    show();
    raise();
    activateWindow();
    emit shownChanged(true);
}


TFmInd::TFmInd(QWidget* parent) : TFmAreaWindow(toQString("Идентификатор"_w), parent) {}

TFmSign::TFmSign(QWidget* parent) : TFmAreaWindow(toQString("Сигнатура (только чтение)"_w), parent) {}
