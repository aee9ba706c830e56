#pragma once
// The production station window ("Дополнительно" → "Производство…"): the
// tiles of the programmers, one "Пуск" (also Enter and the foot switch's
// key) that starts the current image on every switched-on tile at once,
// the shift's and the batch's counts and the chart of units per quarter
// hour. The work is StationLine's; this window asks the round's questions,
// shows what the line says and keeps the tiles' switches in settings.ini.
//
// In operator mode the chip, the image and the batch are fixed (shown, not
// chosen here), and closing the window, which leaves operator mode for the
// main window, needs the level-1 password.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ops/jobrequest.h"
#include "qt/comportmap.h"
#include "qt/productionsettings.h"
#include "qt/stationline.h"

class QGridLayout;
class QLabel;
class QPushButton;
class QShortcut;
class ChipSession;
class OperatorMessages;
class StationTile;
class YieldChart;

class StationWindow : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        ChipSession* session = nullptr;   // the window's; copied into each tile for each round
        QString imageFile;                // the image's file, for the log; empty: none
        JobOptions jobOptions;            // used blocks only, kept data, the log
        QString settingsIni;              // settings.ini
        ComPortMap portMap;
        OperatorMessages* messages = nullptr;
        bool operatorMode = false;
        // The level-1 password check for leaving operator mode: asks and
        // says whether the entry opened level 1 (or more).
        std::function<bool()> levelOneGranted;
        // What stamps the units for the chart; null: the system clock.
        std::function<StationLine::Clock::time_point()> clock;
    };

    explicit StationWindow(Setup setup, QWidget* parent = nullptr);
    ~StationWindow() override;

    StationLine& line() { return *m_line; }
    // The tiles shown, one per configured port, in port order.
    const std::vector<StationTile*>& tiles() const { return m_tiles; }
    // The port number (0-based) of the nth tile shown.
    int portOf(int tile) const { return m_ports.at(static_cast<std::size_t>(tile)); }
    YieldChart* chart() const { return m_chart; }

    // "Пуск": the round's questions, then a unit on every switched-on tile.
    void startRound();
    void rerunTile(int tile);
    // Why "Пуск" cannot start (Windows-1251); empty when it can.
    const std::string& refusal() const { return m_refusal; }

    QPushButton* startButton = nullptr;
    QPushButton* stopButton = nullptr;
    QLabel* chipLabel = nullptr;
    QLabel* imageLabel = nullptr;
    QLabel* batchLabel = nullptr;
    QLabel* noticeLabel = nullptr;  // a refusal or a warning of the records
    QLabel* shiftLabel = nullptr;
    QLabel* batchCountLabel = nullptr;
    QLabel* portYieldLabel = nullptr;  // the yield of each programmer this shift

signals:
    // The window has closed (in operator mode: after the password).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::vector<JobRequest> program() const;
    void showTile(int index);
    void showCounts();
    void storeSwitches();

    Setup m_setup;
    ProductionSettingsStore m_store;
    std::unique_ptr<StationLine> m_line;
    std::vector<int> m_ports;
    std::vector<StationTile*> m_tiles;
    YieldChart* m_chart = nullptr;
    std::string m_refusal;
    QShortcut* m_enter = nullptr;
    QShortcut* m_pad = nullptr;
    QShortcut* m_footSwitch = nullptr;
};
