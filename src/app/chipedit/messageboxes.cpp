#include "app/chipedit/messageboxes.h"

#include <QApplication>
#include <QMessageBox>

#include "app/qtext.h"
#include "image/cp1251.h"

namespace {

QWidget* boxParent(QWidget* parent) { return parent ? parent : QApplication::activeWindow(); }

}  // namespace

QString messageText(std::string_view cp1251Text) {
    QString text = toQString(cp1251Text);
    text.replace(QChar('\r'), QChar('\n'));
    return text;
}

std::string toCp1251Lossy(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const char32_t cp : text.toUcs4()) {
        const int byte = cp1251::byteOf(cp);
        bytes += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return bytes;
}

void MessageBoxes::inform(Title title, std::string_view text) {
    QMessageBox box(title == Title::kError ? QMessageBox::Critical
                    : title == Title::kWarning ? QMessageBox::Warning
                                               : QMessageBox::Information,
                    toQString(titleText(title)), messageText(text), QMessageBox::Ok, boxParent(m_parent));
    box.exec();
}

bool MessageBoxes::confirm(Title title, std::string_view text) {
    QMessageBox box(QMessageBox::Question, toQString(titleText(title)), messageText(text),
                    QMessageBox::Ok | QMessageBox::Cancel, boxParent(m_parent));
    return box.exec() == QMessageBox::Ok;
}
