#pragma once
// The operator at the program's real message boxes: every few milliseconds
// it looks for an open box, notes where and how it opened and answers it
// with the box's first button (OK).

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <vector>

class MessageBoxWatch {
public:
    struct Seen {
        QString text;
        QWidget* over;  // the box's parent window
        bool onTop;     // stays on top of other windows
        Qt::WindowModality modality;
    };

    MessageBoxWatch() {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            seen.push_back({box->text(), box->parentWidget(), box->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                            box->windowModality()});
            box->done(QMessageBox::Ok);
        });
        m_timer.start(10);
    }

    // Whether the box noted at index belongs to window: its child, above
    // it and modal to it alone.
    bool belongsTo(std::size_t index, const QWidget* window) const {
        const Seen& box = seen.at(index);
        return box.over == window && box.onTop && box.modality == Qt::WindowModal;
    }

    std::vector<Seen> seen;

private:
    QTimer m_timer;
};
