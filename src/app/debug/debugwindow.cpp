#include "app/debug/debugwindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt/qtext.h"

DebugWindow::DebugWindow(LinkFlags& flags, QWidget* parent)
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

    connect(Button1, &QPushButton::clicked, this, &DebugWindow::Button1Click);
    connect(ComboBox1, &QComboBox::activated, this, &DebugWindow::ComboBox1Change);
}

void DebugWindow::ShowDebugWindow() {
    ComboBox1->setCurrentIndex(0);
    m_flags.DebugLevel = 1;
    show();
    raise();
    emit shownChanged(true);
}

void DebugWindow::addLine(std::string_view line) { RichEdit1->appendPlainText(toQString(line)); }

void DebugWindow::closeEvent(QCloseEvent* event) {
    m_flags.DebugLevel = 0;
    emit shownChanged(false);
    QWidget::closeEvent(event);
}

void DebugWindow::Button1Click() { RichEdit1->clear(); }

void DebugWindow::ComboBox1Change(int index) { m_flags.DebugLevel = index == 1 ? 2 : 1; }
