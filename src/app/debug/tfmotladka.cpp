/*
 * Keeps a log of link traffic that the operator can clear, and switches logging through the
 * DebugLevel it shares by reference with its creator. While the window is open the level is 1 or
 * 2, following the combo box; closing sets it to 0.
 */
#include "app/debug/tfmotladka.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt/qtext.h"

TFmOtladka::TFmOtladka(LinkFlags& flags, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_flags(flags) {
    setWindowTitle(QStringLiteral("Отладочное Окно"));
    resize(373, 277);

    Button1 = new QPushButton(QStringLiteral("Очистить"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems({QStringLiteral("Уровень 1"), QStringLiteral("Уровень 2")});
    RichEdit1 = new QPlainTextEdit(this);
    RichEdit1->setReadOnly(true);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* strip = new QHBoxLayout;
    strip->addWidget(Button1);
    strip->addWidget(ComboBox1);
    strip->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(strip);
    layout->addWidget(RichEdit1, 1);

    connect(Button1, &QPushButton::clicked, this, &TFmOtladka::Button1Click);
    connect(ComboBox1, &QComboBox::activated, this, &TFmOtladka::ComboBox1Change);
}

void TFmOtladka::ShowDebugWindow() {
    // Setting the index from code raises no activated signal, so the level needs its own
    // assignment.
    ComboBox1->setCurrentIndex(0);
    m_flags.DebugLevel = 1;
    show();
    raise();
    emit shownChanged(true);
}

// Appended as plain text, so markup characters in a line show as they are.
void TFmOtladka::addLine(std::string_view line) { RichEdit1->appendPlainText(toQString(line)); }

void TFmOtladka::closeEvent(QCloseEvent* event) {
    m_flags.DebugLevel = 0;
    emit shownChanged(false);
    // The base class accepts the event, which hides the window; without delete-on-close set, the
    // lines survive until the next opening.
    QWidget::closeEvent(event);
}

void TFmOtladka::Button1Click() { RichEdit1->clear(); }

void TFmOtladka::ComboBox1Change(int index) { m_flags.DebugLevel = index == 1 ? 2 : 1; }
