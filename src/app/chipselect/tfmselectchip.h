#pragma once
// The chip selection dialog: a group list and the chips of the chosen group.
// It remembers the positions last confirmed with "Ok" in the operator
// settings, so the next opening starts there.

#include <QDialog>

#include "chipdb/chiprecord.h"

class QComboBox;
class QListWidget;
class QPushButton;
class TIniBrisel;
struct OperatorSettings;
class OperatorMessages;

class TFmSelectChip : public QDialog {
    Q_OBJECT
public:
    TFmSelectChip(TIniBrisel& store, OperatorSettings& settings, OperatorMessages& messages, QWidget* parent = nullptr);

    // Lets the operator pick a chip; on yes the chip's record is in buffer,
    // which is untouched otherwise. The owner takes no input meanwhile.
    bool SelectChip(QWidget* owner, ChipRecord& buffer);

    QComboBox* ComboBoxGroup = nullptr;
    QListWidget* ListBoxChip = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;

private:
    void OkClick();
    void ComboBoxGroupChange(int index);
    void fillChips(int group);

    TIniBrisel& m_store;
    OperatorSettings& m_settings;
    OperatorMessages& m_messages;
};
