#include "app/config/configwordrow.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include "config/hexentry.h"
#include "qt/qtext.h"
#include "text/hextext.h"

namespace {
std::uint32_t hexOf(const QString& text) { return HexToValue(fromQString(text).value_or(std::string())).value; }
}  // namespace

ConfigWordRow::ConfigWordRow(QWidget* parent) : TableRow(QAccessible::EditableText, parent), m_edit(new QLineEdit) {
    m_edit->setFrame(false);
    setEditor(m_edit);
    connect(m_edit, &QLineEdit::textEdited, this, &ConfigWordRow::textEdited);
}

std::uint32_t ConfigWordRow::configAddress() const { return hexOf(caption()); }

void ConfigWordRow::setConfigAddress(std::uint32_t address) { setCaption(QString::fromStdString(ValueToHex(address, 6))); }

std::uint16_t ConfigWordRow::configWord() const { return static_cast<std::uint16_t>(hexOf(m_edit->text())); }

void ConfigWordRow::setConfigWord(std::uint16_t word) {
    const QString text = QString::fromStdString(ValueToHex(word, 4));
    const QSignalBlocker block(m_edit);
    m_edit->setText(text);
    setValueText(text);
}

bool ConfigWordRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys that type a character pass the hex filter; others (arrows,
        // shortcuts) are the box's own business.
        if (text.size() == 1 && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F) {
            const char16_t c = text.at(0).unicode();
            const char passed = c < 0x80 ? HexEntryKey(static_cast<char>(c)) : 0;
            if (passed == 0) return true;
            if (passed != static_cast<char>(c)) {
                m_edit->insert(QString(QLatin1Char(passed)));
                textEdited(m_edit->text());
                return true;
            }
        }
    }
    return TableRow::eventFilter(watched, event);
}

void ConfigWordRow::textEdited(const QString& text) {
    const std::optional<std::string> fixed = HexEntryFix(fromQString(text).value_or(std::string("?")));
    if (fixed) m_edit->setText(QString::fromStdString(*fixed));
    setValueText(m_edit->text());
    emit editChange();
}
