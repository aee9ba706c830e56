#pragma once
// The settings dialog's list of serial devices beside the port number: the
// devices present and those the port map leads to, each shown with the
// ports that lead to it ("COM1 — FTDI FT232R USB UART (A10K3XYZ)"). The
// operator picks the one port number is to mean, and the map is written for
// them by the device's stable name, which outlives plugging the adapter in
// again. Nothing is written unless the operator picks.

#include <QComboBox>
#include <vector>

#include "qt/comportmap.h"
#include "qt/portlist.h"
#include "system/systemroots.h"

class PortDeviceBox : public QComboBox {
    Q_OBJECT
public:
    PortDeviceBox(ComPortMap map, QWidget* parent);

    // Where the devices are looked for; the real system's unless a test or
    // the screenshot program hands in a folder tree.
    void setRoots(const SystemRoots& roots) { m_roots = roots; }
    const ComPortMap& map() const { return m_map; }

    // Lists the devices afresh and selects the one port number leads to;
    // when that is none present, an item naming the map's path. Forgets any
    // pick not yet stored.
    void showPort(int number);
    // After the operator picked a device: makes the map lead number to it.
    // True when there was nothing to write or it is written; false when the
    // file cannot be written.
    bool storeChoice(int number);

    // The current entry as the closed box shows it: cut in the middle where
    // it is wider than the box, so that both the port and the device's end
    // (its serial number, "— нет доступа") stay in sight. The whole text is
    // the box's tool tip.
    QString shownText() const;

    // The open list is as wide as its longest entry, wider than the box if
    // need be.
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The box's tool tip: the current entry's.
    void explainCurrent();

    ComPortMap m_map;
    SystemRoots m_roots;
    std::vector<PortListEntry> m_entries;
    bool m_picked = false;
};
