#pragma once
// The chip property dialog: one chip record as editable text on four pages,
// stored as a new chip (add mode) or in place of its own record (modify
// mode) by "Ok". What the texts mean, the checks and the store live in
// chipdb/chipproperties.h; this window only moves texts in and out.
//
// The dialog is a window of its own, not a Qt child of the chip database
// editor that opens it: it disables the editor while it is shown, and a
// child would be disabled with it.

#include <QDialog>

#include "app/windowing/ownerlock.h"
#include "chipdb/chipproperties.h"

class OperatorMessages;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class ChipStore;

class ChipPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    // store and messages outlive the dialog. The dialog is deleted with
    // owner.
    ChipPropertiesDialog(ChipStore& store, OperatorMessages& messages, QWidget* owner);

    // Shows the dialog and disables the owner until the dialog is hidden,
    // whichever way that happens.
    void ShowPropertyDialog();
    void AddMode();
    void ModifyMode();
    PropertyMode mode() const { return m_mode; }

    // Every control shows the record; the lists of groupName and programmingType
    // are the caller's.
    void FillDialog(const ChipRecord& record);
    // The controls as texts, the way "Ok" reads them.
    ChipPropertyTexts dialogTexts() const;
    void setDialogTexts(const ChipPropertyTexts& texts);

    QComboBox* groupName = nullptr;  // group name
    QLineEdit* chipName = nullptr;      // chip name
    QComboBox* programmingType = nullptr;  // programming type
    QTabWidget* pages = nullptr;
    QTableWidget* areaGrid = nullptr;    // "Поля Данных"
    QTableWidget* editorGrid = nullptr;  // "Ред. Конфигурации"
    QTableWidget* functionGrid = nullptr;     // "Доп. Функции"
    QTableWidget* parameterGrid = nullptr;   // "Доп. Параметры"
    QPushButton* okButton = nullptr;  // "Ok"
    QPushButton* cancelButton = nullptr;  // "Отмена"

signals:
    // A chip was stored, or the store failed and said so: the editor
    // refreshes its lists (the store has reloaded them).
    void chipStored();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void storeChip();

    ChipStore& m_store;
    OperatorMessages& m_messages;
    OwnerLock m_lock;
    PropertyMode m_mode = PropertyMode::kAdd;
};
