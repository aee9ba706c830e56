#include "app/config/configfieldrow.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "config/configfield.h"
#include "qt/qtext.h"

ConfigFieldRow::ConfigFieldRow(QWidget* parent) : TableRow(QAccessible::ComboBox, parent), m_combo(new QComboBox) {
    m_combo->setFrame(false);
    m_combo->setEditable(false);
    // Typed text never becomes an option of its own.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    setEditor(m_combo);
    connect(m_combo, &QComboBox::activated, this, &ConfigFieldRow::chosen);
}

void ConfigFieldRow::present(const ConfigField& field) {
    setCaption(toQString(field.caption()));
    QStringList items;
    for (const std::string& item : field.options()) items << toQString(item);
    const QSignalBlocker block(m_combo);
    if (items != options()) {
        m_combo->clear();
        m_combo->addItems(items);
    }
    m_combo->setCurrentIndex(field.selected());
    showValue(field.selected() >= 0 ? items.at(field.selected()) : QString());
}

// The panel's narrow layout may clip the option; its tool tip has it whole.
void ConfigFieldRow::showValue(const QString& option) {
    setValueText(option);
    setToolTip(option.isEmpty() ? caption() : caption() + QStringLiteral(": ") + option);
}

QStringList ConfigFieldRow::options() const {
    QStringList items;
    for (int k = 0; k < m_combo->count(); ++k) items << m_combo->itemText(k);
    return items;
}

bool ConfigFieldRow::hasOptions() const { return m_combo->count() > 0; }

void ConfigFieldRow::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    m_combo->setEditable(!readOnly);
}

void ConfigFieldRow::chosen(int option) {
    showValue(m_combo->itemText(option));
    emit itemsChange(option);
}
