#include "app/messages/qtoperatormessages.h"

#include <QApplication>
#include <QMessageBox>

#include "qt/qtext.h"

namespace {
QMessageBox::Icon iconOf(OperatorMessages::Title title) {
    switch (title) {
        case OperatorMessages::Title::kError: return QMessageBox::Critical;
        case OperatorMessages::Title::kWarning: return QMessageBox::Warning;
        case OperatorMessages::Title::kMessage: break;
    }
    return QMessageBox::Information;
}

int run(QWidget* owner, OperatorMessages::Title title, std::string_view text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(iconOf(title), toQString(OperatorMessages::titleText(title)), toQMessage(text), buttons,
                    owner ? owner : QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec();
}
}  // namespace

void QtOperatorMessages::inform(Title title, std::string_view text) { run(m_owner, title, text, QMessageBox::Ok); }

bool QtOperatorMessages::confirm(Title title, std::string_view text) {
    return run(m_owner, title, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}
