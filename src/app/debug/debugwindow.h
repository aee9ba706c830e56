#pragma once
// The debug window: the traffic with the device, one line per frame, at
// level 1 (raw bytes) or level 2 (function code and data). Opening it turns
// logging on at level 1, closing it turns logging off; it is hidden, not
// destroyed, so its lines are there again when it reopens.

#include <QWidget>

#include "link/linkflags.h"
#include "link/linklogsink.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;

class DebugWindow : public QWidget, public LinkLogSink {
    Q_OBJECT
public:
    explicit DebugWindow(LinkFlags& flags, QWidget* parent = nullptr);

    // Shows the window and starts again at level 1, whatever was chosen
    // before. It opens over the lower right corner of its owner the first
    // time and where the operator left it after that, kept on the screen
    // either way.
    void ShowDebugWindow();

    void addLine(std::string_view line) override;

    QPushButton* clearButton = nullptr;      // "Очистить"
    QComboBox* levelBox = nullptr;      // "Уровень 1", "Уровень 2"
    QPlainTextEdit* traffic = nullptr;

signals:
    // The main window checks its menu item and holds its tool button down
    // while the window is shown.
    void shownChanged(bool shown);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void placeOnScreen();
    void clearTraffic();
    void levelChanged(int index);

    LinkFlags& m_flags;
    bool m_placed = false;
};
