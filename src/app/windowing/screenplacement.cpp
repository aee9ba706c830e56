#include "app/windowing/screenplacement.h"

#include <QWidget>
#include <algorithm>

int titleHeight(const QWidget& window) {
    return std::max(kTitleAllowance, window.frameGeometry().height() - window.height());
}

QRect keptInside(QRect client, int title, const QRect& available) {
    client.setWidth(std::min(client.width(), available.width()));
    client.setHeight(std::min(client.height(), available.height() - title));
    const int top = available.top() + title;
    client.moveTo(
        std::clamp(client.left(), available.left(), std::max(available.left(), available.right() - client.width())),
        std::clamp(client.top(), top, std::max(top, available.bottom() - client.height())));
    return client;
}
