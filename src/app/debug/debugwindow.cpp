/*
 * Displays link traffic in a top-level window and drives the shared DebugLevel: opening sets 1,
 * the level box switches between 1 and 2, closing sets 0. Lines arrive through addLine and stay
 * until cleared, while shownChanged tells listeners that the window has opened or is closing.
 */
#include "app/debug/debugwindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/windowing/screenplacement.h"
#include "qt/qtext.h"

DebugWindow::DebugWindow(LinkFlags& flags, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_flags(flags) {
    setWindowTitle(QStringLiteral("Отладочное Окно"));
    resize(373, 277);

    clearButton = new QPushButton(QStringLiteral("Очистить"), this);
    levelBox = new QComboBox(this);
    levelBox->addItems({QStringLiteral("Уровень 1"), QStringLiteral("Уровень 2")});
    traffic = new QPlainTextEdit(this);
    traffic->setReadOnly(true);
    traffic->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    traffic->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* strip = new QHBoxLayout;
    strip->addWidget(clearButton);
    strip->addWidget(levelBox);
    strip->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(strip);
    layout->addWidget(traffic, 1);

    connect(clearButton, &QPushButton::clicked, this, &DebugWindow::clearTraffic);
    // activated fires only on the operator's choice, so setCurrentIndex in ShowDebugWindow does
    // not reach levelChanged and the level is assigned there separately.
    connect(levelBox, &QComboBox::activated, this, &DebugWindow::levelChanged);
}

void DebugWindow::ShowDebugWindow() {
    levelBox->setCurrentIndex(0);
    m_flags.DebugLevel = 1;
    placeOnScreen();
    show();
    raise();
    emit shownChanged(true);
}

// Left to the window manager, the window opens under the mouse, often
// with its lower part below the screen's edge.
void DebugWindow::placeOnScreen() {
    QRect client = geometry();
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    // Only the first opening aligns to an owner: with the owner's bottom right corner at (1000,
    // 700), a 373 by 277 window starts at (628, 424).
    if (!m_placed && owner) client.moveBottomRight(owner->geometry().bottomRight());
    m_placed = true;
    if (const QScreen* screen = owner ? owner->screen() : this->screen())
        client = keptInside(client, titleHeight(*this), screen->availableGeometry());
    setGeometry(client);
}

void DebugWindow::addLine(std::string_view line) { traffic->appendPlainText(toQString(line)); }

void DebugWindow::closeEvent(QCloseEvent* event) {
    // The level drops to 0 before listeners hear of the closing.
    m_flags.DebugLevel = 0;
    emit shownChanged(false);
    QWidget::closeEvent(event);
}

void DebugWindow::clearTraffic() { traffic->clear(); }

// Index 1 gives level 2 and any other index level 1; level 0 is left to closeEvent.
void DebugWindow::levelChanged(int index) { m_flags.DebugLevel = index == 1 ? 2 : 1; }
