#pragma once
// One programmer's tile in the production station: its port and device,
// a switch, its state in colour (ready, working with a gauge, passed,
// failed with its red line, no link), the unit's serial number and time,
// its yield this shift, and "Повторить" for a failed unit. It only paints
// what StationLine says; its two controls go back through signals.

#include <QFrame>

#include "production/stationtally.h"
#include "qt/stationport.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

class StationTile : public QFrame {
    Q_OBJECT
public:
    explicit StationTile(QWidget* parent = nullptr);

    void show(const TileView& view, bool on, bool working, const UnitCount& units);

    QLabel* portLabel = nullptr;
    QLabel* deviceLabel = nullptr;
    QCheckBox* onBox = nullptr;
    QLabel* stateLabel = nullptr;
    QProgressBar* gauge = nullptr;
    QLabel* stepLabel = nullptr;  // the report's last line
    QLabel* serialLabel = nullptr;
    QLabel* timeLabel = nullptr;
    QLabel* yieldLabel = nullptr;
    QLabel* redLabel = nullptr;
    QPushButton* rerunButton = nullptr;

signals:
    void switched(bool on);
    void rerunWanted();
};

// The state's word on a tile, as the operator reads it.
QString tileStateText(TileState state);
