#pragma once
// The body of the main window: at left the views of the
// program and data areas, at right the chip's picture under the
// configuration box (the page tabs over the configuration panel).
// The views show the chip session's models; which of them are shown
// follows the chip, how many words a row follows the window's width.

#include <QWidget>

class ChipSession;
class QGroupBox;
class ConfigPanel;
class AreaView;
struct ChipRecord;

class AreaPanels : public QWidget {
    Q_OBJECT
public:
    // session outlives the panels.
    AreaPanels(ChipSession& session, QWidget* parent);

    // Shows the views of the chip's areas, none for a chip that is not
    // usable (ChipUsable).
    void fitChip(const ChipRecord& chip);
    // Both views show sixteen words a row in a window wider than 958
    // pixels, eight otherwise.
    void fitWidth(int windowWidth);
    // The configuration shown but not editable (operator mode), or editable
    // again.
    void setConfigReadOnly(bool readOnly);

signals:
    // The operator typed a program or data word, or the configuration's
    // words changed.
    void imageEdited();

private:
    QWidget* m_areaViews;
    AreaView* m_programView;
    AreaView* m_dataView;
    QGroupBox* m_configBox;
};
