#include "app/areawindows/areawindow.h"

#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "app/views/areaview.h"
#include "app/views/hexgridtable.h"
#include "qt/qtext.h"
#include "text/cp1251.h"

namespace {
// Room for the window manager's title bar above a window's client area,
// known only once a window has been shown; and the gap between two windows.
constexpr int kTitleAllowance = 32;
constexpr int kGap = 8;
}  // namespace

AreaWindow::AreaWindow(AreaImage& area, const QString& caption, int slot, QWidget* parent)
    : QDialog(parent), m_view(new AreaView(area, this)), m_slot(slot) {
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
    layout->addWidget(m_view);
    m_view->setDisplayFormat(0);
    setFixedSize(440, 84);
    // The close box, Escape and a close by the program all end here.
    connect(this, &QDialog::finished, this, [this] { emit shownChanged(false); });
}

void AreaWindow::placeInSlot() {
    if (m_placed || parentWidget() == nullptr) return;
    m_placed = true;
    const QWidget* owner = parentWidget()->window();
    const int title = std::max(kTitleAllowance, frameGeometry().height() - height());
    const int pitch = height() + title + kGap;
    // Under the owner's menu and tool bar, its right edges lined up.
    const QPoint ownerTopRight = owner->mapToGlobal(QPoint(owner->width(), 0));
    QPoint place(ownerTopRight.x() - width() - kGap, ownerTopRight.y() + 2 * kTitleAllowance + m_slot * pitch);
    if (const QScreen* screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() - width())));
        place.setY(std::clamp(place.y(), area.top() + title, std::max(area.top() + title, area.bottom() - height())));
    }
    move(place);
}

void AreaWindow::showArea() {
    placeInSlot();
    show();
    raise();
    activateWindow();
    emit shownChanged(true);
}

IdentifierWindow::IdentifierWindow(AreaImage& identifier, QWidget* parent)
    : AreaWindow(identifier, toQString("Идентификатор"_w), 0, parent) {}

// The signature is what the chip answered; an edit would only show words
// that no chip holds.
SignatureWindow::SignatureWindow(AreaImage& signature, QWidget* parent)
    : AreaWindow(signature, toQString("Сигнатура (только чтение)"_w), 1, parent) {
    view()->table()->setReadOnly(true);
}
