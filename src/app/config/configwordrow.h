#pragma once
// The word row of the configuration grid: the word's address as caption and
// the word as four hex digits, typed in an edit box.

#include <cstdint>

#include "app/config/tablerow.h"

class QLineEdit;

class ConfigWordRow : public TableRow {
    Q_OBJECT
public:
    explicit ConfigWordRow(QWidget* parent = nullptr);

    // The caption as six hex digits; reading takes the digits after the last
    // character that is not one.
    std::uint32_t configAddress() const;
    void setConfigAddress(std::uint32_t address);
    // The edit box read as hex, 16 bits; writing shows four upper-case digits
    // in the box and the value section without raising editChange.
    std::uint16_t configWord() const;
    void setConfigWord(std::uint16_t word);

    QLineEdit* editBox() const { return m_edit; }

    std::uint8_t errorCode() const { return 0; }
    QString errorText() const { return {}; }

signals:
    // The operator changed the text of the edit box.
    void editChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textEdited(const QString& text);

    QLineEdit* m_edit;
};
