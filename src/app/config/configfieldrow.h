#pragma once
// The field row of the configuration grid: the field name as caption and the
// option its word matches, chosen from a drop-down list of the field's
// options.

#include <cstdint>

#include "app/config/tablerow.h"

class QComboBox;
class ConfigField;

class ConfigFieldRow : public TableRow {
    Q_OBJECT
public:
    explicit ConfigFieldRow(QWidget* parent = nullptr);

    // Shows the field: its name, options and selected option.
    void present(const ConfigField& field);

    QStringList options() const;
    bool hasOptions() const;
    // Read-only (the default) lists allow choosing only; otherwise the text
    // can be typed as well.
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    QComboBox* comboBox() const { return m_combo; }

signals:
    // The operator chose another option (index into options).
    void itemsChange(int option);

private:
    void chosen(int option);
    void showValue(const QString& option);

    QComboBox* m_combo;
    bool m_readOnly = true;
};
