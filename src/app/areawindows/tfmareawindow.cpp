/*
 * Builds small fixed-size windows that stay on top and show one area in a hex grid. TFmInd and
 * TFmSign add only their captions to TFmAreaWindow. shownChanged(true) comes from showArea,
 * shownChanged(false) from the finished signal of QDialog.
 */
#include "app/areawindows/tfmareawindow.h"

#include <QVBoxLayout>

#include "app/views/tmyhexgrid.h"
#include "qt/qtext.h"
#include "text/cp1251.h"

TFmAreaWindow::TFmAreaWindow(TMyHexArea& area, const QString& caption, QWidget* parent)
    : QDialog(parent), m_grid(new TMyHexGrid(area, this)) {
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

// show() does nothing for a window already visible, so raise() and activateWindow() bring it
// forward. shownChanged(true) is emitted on such a repeated call too.
void TFmAreaWindow::showArea() {
    show();
    raise();
    activateWindow();
    emit shownChanged(true);
}

TFmInd::TFmInd(TMyHexArea& identifier, QWidget* parent)
    : TFmAreaWindow(identifier, toQString("Идентификатор"_w), parent) {}

TFmSign::TFmSign(TMyHexArea& signature, QWidget* parent)
    : TFmAreaWindow(signature, toQString("Сигнатура (только чтение)"_w), parent) {}
