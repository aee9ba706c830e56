#pragma once
// The chip database editor: the groups and the chips of the selected group
// in the store's order, Shift+Up/Down to reorder them, delete, and the chip
// property dialog to add a chip or change one. Adding and changing are
// written to the database file at once by the property dialog; deleting
// and reordering change only the store's lists until "Применить" rewrites
// the file in list order, and "Отмена" drops them by reloading the file.
//
// The window is not a Qt child of its owner, which it disables while it is
// shown (a child would be disabled with it); it goes when its owner goes.

#include <QDialog>

#include "app/windowing/ownerlock.h"

class OperatorMessages;
class QGroupBox;
class QListWidget;
class QPushButton;
class ChipPropertiesDialog;
class ChipStore;

class ChipDatabaseEditor : public QDialog {
    Q_OBJECT
public:
    // Fills the lists from the store, which must be loaded. store and
    // messages outlive the window.
    ChipDatabaseEditor(ChipStore& store, OperatorMessages& messages, QWidget* owner);

    // The command "Редактор БД микросхем": shows the window as it was left
    // (the lists are not refilled), disables the owner and "Применить".
    void ShowEditor();

    // Refills both lists from the store, keeping the selected positions
    // where they still exist.
    void RefreshLists();

    // The property dialog, created on first use.
    ChipPropertiesDialog& propertyDialog();

    QListWidget* groupList = nullptr;
    QListWidget* chipList = nullptr;
    QPushButton* propertiesButton = nullptr;  // "Свойства"
    QPushButton* addButton = nullptr;  // "Добавить"
    QPushButton* applyButton = nullptr;  // "Применить"
    QPushButton* cancelButton = nullptr;  // "Отмена"
    QPushButton* helpButton = nullptr;  // "Справка"
    QPushButton* deleteButton = nullptr;  // "Удалить"

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showProperties();
    void addChipRecord();
    void applyChanges();
    void cancelChanges();
    void deleteChipRecord();
    void openProperties(bool adding);
    // Shift+Up (-1) or Shift+Down (+1) in one of the lists.
    void moveGroup(int step);
    void moveChip(int step);
    void selectRows(int group, int chip);

    ChipStore& m_store;
    OperatorMessages& m_messages;
    OwnerLock m_lock;
    ChipPropertiesDialog* m_property = nullptr;
    bool m_refreshing = false;
};
