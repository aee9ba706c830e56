#include "app/settings/portdevicebox.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <algorithm>

namespace {
QString local(const std::string& text) { return QString::fromLocal8Bit(text); }

// "COM1, COM3 — FTDI FT232R USB UART (A10K3XYZ)"; a device without a name
// of its own by the map's name with its path ("/tmp/brisel18-devsim-1000
// (/dev/pts/3)") or by its path alone; "— нет доступа" when this user may
// not open it.
QString caption(const PortListEntry& entry) {
    QString ports;
    for (const int number : entry.ports)
        ports += (ports.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("COM%1").arg(number);
    QString name = local(entry.device.adapterName());
    if (name.isEmpty() && !entry.mappedName.empty())
        name = local(entry.mappedName) + QStringLiteral(" (") + local(entry.device.path) + u')';
    if (name.isEmpty()) name = local(entry.device.path);
    QString text = ports.isEmpty() ? name : ports + QStringLiteral(" — ") + name;
    if (!entry.accessible) text += QStringLiteral(" — нет доступа");
    return text;
}

// The whole caption first: the list and the closed box may cut it.
QString details(const PortListEntry& entry) {
    QString text = caption(entry) + QStringLiteral("\n") + local(entry.device.path);
    if (!entry.device.stableName.empty()) text += QStringLiteral("\n") + local(entry.device.stableName);
    if (!entry.mappedName.empty()) text += QStringLiteral("\n") + local(entry.mappedName);
    return text;
}
}  // namespace

PortDeviceBox::PortDeviceBox(ComPortMap map, QWidget* parent) : QComboBox(parent), m_map(std::move(map)) {
    // The dialog keeps its size; the open list shows the whole names.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(30);
    connect(this, &QComboBox::activated, this, [this] { m_picked = true; });
    connect(this, &QComboBox::currentIndexChanged, this, &PortDeviceBox::explainCurrent);
}

void PortDeviceBox::showPort(int number) {
    m_picked = false;
    m_entries = listPorts(m_map, m_roots);
    clear();
    int shown = -1;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const PortListEntry& entry = m_entries[i];
        addItem(caption(entry), static_cast<int>(i));
        setItemData(count() - 1, details(entry), Qt::ToolTipRole);
        for (const int port : entry.ports)
            if (port == number && shown < 0) shown = count() - 1;
    }
    if (shown < 0 && number >= 1 && number <= ComPortMap::kPortCount) {
        // The port leads to no device present: say so, and keep its map
        // as it is unless another device is picked.
        const QString missing =
            m_map.devicePath(QStringLiteral("COM%1").arg(number)) + QStringLiteral(" — нет устройства");
        insertItem(0, missing, -1);
        setItemData(0, missing, Qt::ToolTipRole);
        shown = 0;
    }
    setCurrentIndex(shown);
    // Filling the list moved the index about before the tips were there.
    explainCurrent();
}

void PortDeviceBox::explainCurrent() {
    setToolTip(itemData(currentIndex(), Qt::ToolTipRole).toString());
}

bool PortDeviceBox::storeChoice(int number) {
    const int index = currentData().isValid() ? currentData().toInt() : -1;
    if (!m_picked || index < 0 || index >= static_cast<int>(m_entries.size())) return true;
    const auto mapping = mappingFor(m_entries[static_cast<std::size_t>(index)], number, m_map);
    m_picked = false;
    return !mapping || m_map.setDevicePath(number, QString::fromLocal8Bit(*mapping));
}

QString PortDeviceBox::shownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the label a pixel in from either side of the field.
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return fontMetrics().elidedText(currentText(), Qt::ElideMiddle, field.width() - 2);
}

void PortDeviceBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void PortDeviceBox::showPopup() {
    // The widest entry as the list draws it, within its frame and beside
    // the scroll bar of a list longer than it shows at once; the popup
    // follows the view's minimum width.
    QAbstractItemView* list = view();
    int width = std::max(list->sizeHintForColumn(0), 0) + 2 * list->frameWidth();
    if (count() > maxVisibleItems()) width += list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(width);
    QComboBox::showPopup();
}
