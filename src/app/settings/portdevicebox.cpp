#include "app/settings/portdevicebox.h"

#include <QAbstractItemView>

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

QString details(const PortListEntry& entry) {
    QString text = local(entry.device.path);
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
        insertItem(0, m_map.devicePath(QStringLiteral("COM%1").arg(number)) + QStringLiteral(" — нет устройства"), -1);
        shown = 0;
    }
    setCurrentIndex(shown);
    view()->setMinimumWidth(view()->sizeHintForColumn(0));
}

bool PortDeviceBox::storeChoice(int number) {
    const int index = currentData().isValid() ? currentData().toInt() : -1;
    if (!m_picked || index < 0 || index >= static_cast<int>(m_entries.size())) return true;
    const auto mapping = mappingFor(m_entries[static_cast<std::size_t>(index)], number, m_map);
    m_picked = false;
    return !mapping || m_map.setDevicePath(number, QString::fromLocal8Bit(*mapping));
}
