/*
 * Makes a combo box the in-place editor of a table row. present fills it from a field without
 * signalling, while the operator's choice goes through chosen, which updates the row before it
 * emits itemsChange.
 */
#include "app/config/ttablecombobox.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "config/configfield.h"
#include "qt/qtext.h"

TTableComboBox::TTableComboBox(QWidget* parent) : TableRow(parent), m_combo(new QComboBox) {
    m_combo->setFrame(false);
    m_combo->setEditable(false);
    // Typed text never becomes an option of its own.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    setEditor(m_combo);
    connect(m_combo, &QComboBox::activated, this, &TTableComboBox::chosen);
}

void TTableComboBox::present(const ConfigField& field) {
    // The caption goes in first because showValue builds the tool tip from it.
    setPrCaption(toQString(field.prCaption()));
    QStringList items;
    for (const std::string& item : field.prItems()) items << toQString(item);
    const QSignalBlocker block(m_combo);
    // The list is rebuilt only when the options differ; a changed selection alone leaves the items
    // in place.
    if (items != prItems()) {
        m_combo->clear();
        m_combo->addItems(items);
    }
    // An index of -1 leaves no option selected and the value text empty.
    m_combo->setCurrentIndex(field.selected());
    showValue(field.selected() >= 0 ? items.at(field.selected()) : QString());
}

// The panel's narrow layout may clip the option; its tool tip has it whole.
void TTableComboBox::showValue(const QString& option) {
    setValueText(option);
    setToolTip(option.isEmpty() ? prCaption() : prCaption() + QStringLiteral(": ") + option);
}

QStringList TTableComboBox::prItems() const {
    QStringList items;
    for (int k = 0; k < m_combo->count(); ++k) items << m_combo->itemText(k);
    return items;
}

bool TTableComboBox::prActive() const { return m_combo->count() > 0; }

// Read-only bars typing alone; an option can still be picked from the list.
void TTableComboBox::setPrReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    m_combo->setEditable(!readOnly);
}

void TTableComboBox::chosen(int option) {
    showValue(m_combo->itemText(option));
    emit itemsChange(option);
}
