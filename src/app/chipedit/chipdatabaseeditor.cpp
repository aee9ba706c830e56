/*
 * Shows the groups and chips of a ChipStore and turns the operator's actions into calls on it. A
 * list row is a position in the store, so an action looks up names by row, changes the store and
 * then calls RefreshLists, which rebuilds both lists around the selected rows. Selecting rows from
 * code would set off the same refresh through currentRowChanged, and m_refreshing holds that back.
 * Deleting and moving switch applyButton on; applyChanges saves the store and cancelChanges
 * reloads it. The owner is locked from ShowEditor until hideEvent.
 */
#include "app/chipedit/chipdatabaseeditor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "app/chipedit/chippropertiesdialog.h"
#include "chipdb/chipstore.h"
#include "qt/qtext.h"
#include "text/cp1251.h"
#include "text/operatormessages.h"

namespace {

// Clearing also drops the current row, so a caller that wants to keep the selection has to read it
// beforehand, as RefreshLists does.
void fillList(QListWidget* list, const std::vector<std::string>& names) {
    list->clear();
    for (const std::string& name : names) list->addItem(toQString(name));
}

// Selects `row`, or the first line when there is no such row.
void selectRow(QListWidget* list, int row) {
    if (row < 0 || row >= list->count()) row = 0;
    // An empty list keeps -1 as its current row, which the actions test for before they use a
    // chip.
    if (list->count() > 0) list->setCurrentRow(row);
}

QPushButton* makeButton(std::string_view caption, std::string_view hint, QWidget* parent) {
    auto* button = new QPushButton(toQString(caption), parent);
    if (!hint.empty()) button->setToolTip(toQString(hint));
    // Buttons in a QDialog are auto-default, so without this Enter in a list would press one of
    // them.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

ChipDatabaseEditor::ChipDatabaseEditor(ChipStore& store, OperatorMessages& messages, QWidget* owner)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_store(store),
      m_messages(messages),
      m_lock(this, owner) {
    setWindowTitle(toQString("Редактор конфигурации программируемых микросхем"_w));
    setFixedSize(530, 276);

    auto* groupFrame = new QGroupBox(toQString(" Группа: "_w), this);
    groupList = new QListWidget(groupFrame);
    (new QVBoxLayout(groupFrame))->addWidget(groupList);
    auto* chipFrame = new QGroupBox(toQString(" Микросхема: "_w), this);
    chipList = new QListWidget(chipFrame);
    (new QVBoxLayout(chipFrame))->addWidget(chipList);

    propertiesButton = makeButton("Свойства"_w, "Параметры выбранной микросхемы"_w, this);
    addButton = makeButton("Добавить"_w, "Добавить новую микросхему"_w, this);
    deleteButton = makeButton("Удалить"_w, "Удалить выбранную микросхему"_w, this);
    helpButton = makeButton("Справка"_w, {}, this);
    applyButton = makeButton("Применить"_w, {}, this);
    cancelButton = makeButton("Отмена"_w, {}, this);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {propertiesButton, addButton, deleteButton, helpButton}) buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(applyButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(groupFrame, 1);
    layout->addWidget(chipFrame, 1);
    layout->addLayout(buttons);

    groupList->installEventFilter(this);
    chipList->installEventFilter(this);
    // Choosing another group has to load that group's chips. The refresh itself changes the
    // current row, and without the test it would call itself again.
    connect(groupList, &QListWidget::currentRowChanged, this, [this] {
        if (!m_refreshing) RefreshLists();
    });
    connect(propertiesButton, &QPushButton::clicked, this, &ChipDatabaseEditor::showProperties);
    connect(addButton, &QPushButton::clicked, this, &ChipDatabaseEditor::addChipRecord);
    connect(applyButton, &QPushButton::clicked, this, &ChipDatabaseEditor::applyChanges);
    connect(cancelButton, &QPushButton::clicked, this, &ChipDatabaseEditor::cancelChanges);
    connect(deleteButton, &QPushButton::clicked, this, &ChipDatabaseEditor::deleteChipRecord);
    // "Справка" has no help to offer yet.

    std::vector<std::string> names;
    m_store.listGroups(names);
    fillList(groupList, names);
    // Group 0 matches the row that selectRows picks below, so the chips shown belong to the
    // selected group.
    m_store.listChips(0, names);
    fillList(chipList, names);
    selectRows(0, 0);
    applyButton->setEnabled(false);
}

void ChipDatabaseEditor::ShowEditor() {
    applyButton->setEnabled(false);
    show();
    activateWindow();
    // Released in hideEvent, whichever way the window is closed.
    m_lock.lock();
}

void ChipDatabaseEditor::RefreshLists() {
    // Both rows are read before the lists are cleared. With no group selected the refresh goes on
    // with row 0.
    const int group = std::max(groupList->currentRow(), 0);
    const int chip = chipList->currentRow();
    m_refreshing = true;
    std::vector<std::string> names;
    m_store.listGroups(names);
    fillList(groupList, names);
    selectRow(groupList, group);
    // The group row is read again because selectRow may have fallen back to 0; the chips must be
    // those of the group now selected.
    m_store.listChips(std::max(groupList->currentRow(), 0), names);
    fillList(chipList, names);
    selectRow(chipList, chip);
    m_refreshing = false;
}

// The flag is cleared at the end, not put back to its former value, so this must not be called
// from within RefreshLists.
void ChipDatabaseEditor::selectRows(int group, int chip) {
    m_refreshing = true;
    selectRow(groupList, group);
    selectRow(chipList, chip);
    m_refreshing = false;
}

// One dialog serves every opening, so chipStored is connected once. Each chip it stores refreshes
// the lists here.
ChipPropertiesDialog& ChipDatabaseEditor::propertyDialog() {
    if (!m_property) {
        m_property = new ChipPropertiesDialog(m_store, m_messages, this);
        connect(m_property, &ChipPropertiesDialog::chipStored, this, &ChipDatabaseEditor::RefreshLists);
    }
    return *m_property;
}

void ChipDatabaseEditor::showProperties() { openProperties(false); }

void ChipDatabaseEditor::addChipRecord() { openProperties(true); }

// "Добавить" starts from a copy of the selected chip, whose group and name
// the operator then edits, or from an empty record.
void ChipDatabaseEditor::openProperties(bool adding) {
    ChipPropertiesDialog& dialog = propertyDialog();
    dialog.ShowPropertyDialog();
    if (adding)
        dialog.AddMode();
    else
        dialog.ModifyMode();

    ChipRecord record;
    const int group = groupList->currentRow();
    const int chip = chipList->currentRow();
    if (group >= 0 && chip >= 0) {
        // Read into a separate record, so that whatever a failed read leaves behind, the dialog is
        // filled from the empty one.
        ChipRecord read;
        if (m_store.readChip(m_store.groupName(group), m_store.chipName(group, chip), read) ==
            ChipStore::Outcome::kTrue)
            record = read;
    }

    std::vector<std::string> groups;
    m_store.listGroups(groups);
    // Clearing an editable box and adding its first item both change the text in its field, so the
    // lists are rebuilt before FillDialog writes the record's texts.
    dialog.groupName->clear();
    for (const std::string& name : groups) dialog.groupName->addItem(toQString(name));
    dialog.programmingType->clear();
    // Row and number agree, from 0 to 255. The box is editable, so other text can still be typed.
    for (int type = 0; type <= 255; ++type) dialog.programmingType->addItem(QString::number(type));
    dialog.FillDialog(record);
}

void ChipDatabaseEditor::applyChanges() {
    // A failed save keeps the store's error text and leaves "Применить" on,
    // so the operator can try again.
    if (m_store.saveDatabase()) applyButton->setEnabled(false);
}

void ChipDatabaseEditor::cancelChanges() {
    const bool reloaded = m_store.reloadDatabase();
    // The lists show what the store holds now, even after a failed reload.
    RefreshLists();
    // After a failed reload the window stays open and "Применить" keeps its state.
    if (!reloaded) return;
    applyButton->setEnabled(false);
    close();
}

void ChipDatabaseEditor::deleteChipRecord() {
    const int group = groupList->currentRow();
    const int chip = chipList->currentRow();
    if (group < 0 || chip < 0) {
        m_messages.inform(OperatorMessages::Title::kMessage, "Отказано в выполнении. Нет выбранной микросхемы."_w);
        return;
    }
    // The refresh keeps the row, not the chip. With five chips, deleting row 1 selects the chip
    // that followed it, while deleting row 4 leaves rows 0 to 3, so selectRow goes back to row 0.
    m_store.deleteChip(m_store.groupName(group), m_store.chipName(group, chip));
    RefreshLists();
    applyButton->setEnabled(true);
}

void ChipDatabaseEditor::moveGroup(int step) {
    const int group = groupList->currentRow();
    if (group < 0) return;
    // The name is taken before the move, since afterwards the old position may belong to another
    // group; findGroup then tells where this one went.
    const std::string name = m_store.groupName(group);
    if (step < 0)
        m_store.moveGroupUp(name);
    else
        m_store.moveGroupDown(name);
    applyButton->setEnabled(true);
    // The moved group stays selected; at an end it stays where it is.
    const int moved = m_store.findGroup(name).value_or(group);
    // The list still has its old lines here. Only the position counts: RefreshLists reads it and
    // selects it again after refilling.
    selectRows(moved, chipList->currentRow());
    RefreshLists();
}

void ChipDatabaseEditor::moveChip(int step) {
    const int group = groupList->currentRow();
    const int chip = chipList->currentRow();
    if (group < 0 || chip < 0) return;
    if (step < 0)
        m_store.moveChipUp(m_store.groupName(group), m_store.chipName(group, chip));
    else
        m_store.moveChipDown(m_store.groupName(group), m_store.chipName(group, chip));
    applyButton->setEnabled(true);
    // The new row is worked out, not looked up. With five chips, row 4 moved down gives 5, clamped
    // to 4, and row 0 moved up stays 0. The inner max keeps the upper bound from falling below the
    // lower one when the count is 0.
    const int last = m_store.chipCount(group) - 1;
    m_refreshing = true;
    chipList->setCurrentRow(std::clamp(chip + step, 0, std::max(last, 0)));
    m_refreshing = false;
    RefreshLists();
}

bool ChipDatabaseEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == groupList || watched == chipList)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        if (shift && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            const int step = key->key() == Qt::Key_Up ? -1 : 1;
            if (watched == groupList)
                moveGroup(step);
            else
                moveChip(step);
            // The key is used up here. Passed on, it would also make the list move its own
            // selection by a row.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ChipDatabaseEditor::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised, and leaves
    // the owner disabled. Closing the window releases it.
    if (!event->spontaneous()) m_lock.unlock();
}
