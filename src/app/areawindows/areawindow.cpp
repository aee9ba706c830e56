#include "app/areawindows/areawindow.h"

#include <QScreen>
#include <QVBoxLayout>

#include "app/views/areaview.h"
#include "app/views/hexgridtable.h"
#include "app/windowing/screenplacement.h"
#include "qt/qtext.h"
#include "text/cp1251.h"

namespace {
// The gap between two windows.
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
    const int title = titleHeight(*this);
    const int pitch = height() + title + kGap;
    // Under the owner's menu and tool bar, its right edges lined up.
    const QPoint ownerTopRight = owner->mapToGlobal(QPoint(owner->width(), 0));
    QPoint place(ownerTopRight.x() - width() - kGap, ownerTopRight.y() + 2 * kTitleAllowance + m_slot * pitch);
    if (const QScreen* screen = owner->screen())
        place = keptInside(QRect(place, size()), title, screen->availableGeometry()).topLeft();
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
