#pragma once
// The chip selection dialog: a group list and the chips of the chosen group.
// It remembers the positions last confirmed with "Ok" in the operator
// settings, so the next opening starts there. A filter field narrows the
// chip list of every group to the names holding what is typed (the
// database has hundreds of chips); Enter there picks the one match, or the
// highlighted name of several, as "Ok" does. With the field empty the lists
// are the database's own.

#include <QDialog>
#include <string>
#include <vector>

#include "chipdb/chiprecord.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class ChipStore;
struct OperatorSettings;
class OperatorMessages;

class ChipSelectionDialog : public QDialog {
    Q_OBJECT
public:
    ChipSelectionDialog(ChipStore& store, OperatorSettings& settings, OperatorMessages& messages, QWidget* parent = nullptr);

    // Lets the operator pick a chip; on yes the chip's record is in buffer,
    // which is untouched otherwise. The owner takes no input meanwhile.
    bool SelectChip(QWidget* owner, ChipRecord& buffer);

    QComboBox* groupChoice = nullptr;
    QListWidget* chipList = nullptr;
    QLineEdit* filterEdit = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void confirm();
    void groupChosen(int index);
    void fillChips(int group);
    void filterChanged();
    // The chip list's row as a position in the group's own list; -1 for none.
    int chipPosition(int row) const;

    ChipStore& m_store;
    OperatorSettings& m_settings;
    OperatorMessages& m_messages;
    // Every group's chips, read when the dialog opens, and the positions
    // in them that the filter lets through.
    std::vector<std::vector<std::string>> m_chips;
    std::vector<std::vector<int>> m_shown;
};
