#include "app/mainwindow/chipnamelabel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

ChipNameLabel::ChipNameLabel(QWidget* parent) : QLabel(parent) {}

void ChipNameLabel::setSlotWidth(int width) { setFixedWidth(width); }

bool ChipNameLabel::elided() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

void ChipNameLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect room = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

bool ChipNameLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (elided())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}
