#include "app/jobs/percentgauge.h"

#include <QPainter>

PercentGauge::PercentGauge(QWidget* parent) : QProgressBar(parent) {}

void PercentGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRect(frame);

    const QRect inside = frame.adjusted(1, 1, 0, 0);
    const qint64 span = static_cast<qint64>(maximum()) - minimum();
    const qint64 done = static_cast<qint64>(value()) - minimum();
    const int filled = span > 0 ? static_cast<int>(inside.width() * done / span) : 0;
    const QRect bar(inside.left(), inside.top(), filled, inside.height());
    painter.fillRect(bar, QColor(0, 0, 128));

    const QString percent = QStringLiteral("%1%").arg(span > 0 ? done * 100 / span : 0);
    painter.setPen(Qt::black);
    painter.drawText(inside, Qt::AlignCenter, percent);
    painter.setClipRect(bar);
    painter.setPen(Qt::white);
    painter.drawText(inside, Qt::AlignCenter, percent);
}
