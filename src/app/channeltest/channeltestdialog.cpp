#include "app/channeltest/channeltestdialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/windowing/accessibility.h"
#include "app/windowing/dialogwindow.h"
#include "link/devicelink.h"
#include "link/linkflags.h"
#include "qt/qtext.h"
#include "text/operatormessages.h"

namespace {
// The light grey of the lists and the message box.
const QColor kFieldColour(224, 224, 224);

void paintField(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, kFieldColour);
    palette.setColor(QPalette::Button, kFieldColour);
    widget->setPalette(palette);
}
}  // namespace

const QStringList& ChannelTestDialog::presetPatterns() {
    static const QStringList patterns{
        QStringLiteral("5555555555"),
        QStringLiteral("AAAAAAAAAA"),
        QStringLiteral("55AA55AA55"),
        QStringLiteral("AA55AA55AA"),
        QStringLiteral("000B60023FFF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3FFF"
                       "3FFF3FFF3FFF3F003FFF3FFF00FF3FFF000F00FF"),
        QStringLiteral("00FF").repeated(32),
        QStringLiteral("A").repeated(110),
        QStringLiteral("5").repeated(128),
    };
    return patterns;
}

ChannelTestDialog::ChannelTestDialog(DeviceLink& link, LinkFlags& flags, OperatorMessages& messages, QWidget* owner)
    : QWidget(nullptr, kDialogWindowFlags), m_link(link), m_flags(flags), m_messages(messages), m_lock(this, owner) {
    installAccessibility();
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Тестирование внешнего устройства"));

    GroupBox1 = new QGroupBox(QStringLiteral(" Параметры теста: "), this);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->addItems({QStringLiteral("Прямое тестирование канала"), QStringLiteral("Зеркальное тестирование канала"),
                         QStringLiteral("Тестирование Qor-панели")});
    ComboBox2 = new QComboBox(GroupBox1);
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    ComboBox2->addItems(presetPatterns());
    ComboBox3 = new QComboBox(GroupBox1);
    for (const int count : {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1500, 2000})
        ComboBox3->addItem(QString::number(count));
    ComboBox4 = new QComboBox(GroupBox1);
    for (int pause = 500; pause <= 5000; pause += 500) ComboBox4->addItem(QString::number(pause));
    for (QComboBox* list : {ComboBox1, ComboBox2, ComboBox3, ComboBox4}) {
        list->setCurrentIndex(-1);
        paintField(list);
        // The 128-digit presets would otherwise push the labels aside.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(12);
    }

    GroupBox2 = new QGroupBox(QStringLiteral(" Окно сообщений: "), this);
    RichEdit1 = new QTextEdit(GroupBox2);
    RichEdit1->setReadOnly(true);
    paintField(RichEdit1);
    Gauge1 = new QProgressBar(this);
    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);

    auto* fields = new QFormLayout(GroupBox1);
    fields->setContentsMargins(6, 4, 6, 4);
    fields->setVerticalSpacing(3);
    fields->addRow(QStringLiteral("Название теста:"), ComboBox1);
    fields->addRow(QStringLiteral("Поле данных (Hex):"), ComboBox2);
    fields->addRow(QStringLiteral("Количество СЕ:"), ComboBox3);
    fields->addRow(QStringLiteral("Пауза (мс):"), ComboBox4);
    auto* messageBox = new QVBoxLayout(GroupBox2);
    messageBox->setContentsMargins(6, 4, 6, 6);
    messageBox->addWidget(RichEdit1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Gauge1, 1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2, 1);
    layout->addLayout(buttons);

    fixDialogSize(this, QSize(431, 274));
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &ChannelTestDialog::ComboBox1Change);
    connect(Button1, &QPushButton::clicked, this, &ChannelTestDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &ChannelTestDialog::Button2Click);
}

void ChannelTestDialog::ShowTest() {
    showCentred(this);
    m_lock.lock();
    for (QComboBox* list : {ComboBox1, ComboBox3, ComboBox4})
        if (list->currentIndex() < 0) list->setCurrentIndex(0);
    // A typed pattern that is none of the presets gives way to the first.
    const int preset = ComboBox2->findText(ComboBox2->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    ComboBox2->setCurrentIndex(preset < 0 ? 0 : preset);
    ComboBox2->setEditText(ComboBox2->itemText(ComboBox2->currentIndex()));
    RichEdit1->clear();
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    enableInput(true);
    m_idle = true;
}

ChannelTestKind ChannelTestDialog::chosenTest() const {
    switch (ComboBox1->currentIndex()) {
        case 1: return ChannelTestKind::kMirror;
        case 2: return ChannelTestKind::kQorPanel;
        default: return ChannelTestKind::kDirect;
    }
}

void ChannelTestDialog::ComboBox1Change() {
    if (!m_idle) return;
    const bool panel = chosenTest() == ChannelTestKind::kQorPanel;
    ComboBox2->setEnabled(!panel);
    ComboBox3->setEnabled(!panel);
    ComboBox4->setEnabled(panel);
}

void ChannelTestDialog::enableInput(bool enabled) {
    Button1->setEnabled(enabled);
    ComboBox1->setEnabled(enabled);
    if (enabled) {
        ComboBox1Change();
        return;
    }
    for (QComboBox* list : {ComboBox2, ComboBox3, ComboBox4}) list->setEnabled(false);
}

void ChannelTestDialog::Button1Click() {
    if (!m_idle) return;
    enableInput(false);
    const ChannelTestKind kind = chosenTest();
    // A text with characters outside Windows-1251 is no hex; the check says so.
    const std::string pattern = fromQString(ComboBox2->currentText()).value_or("?");
    const std::string count = fromQString(ComboBox3->currentText()).value_or("?");
    const ChannelTestCheck check = CheckChannelTestFields(kind, pattern, count);
    if (!check.fields) {
        m_messages.inform(OperatorMessages::Title::kError, check.error);
        enableInput(true);
        return;
    }
    m_idle = false;
    const ChannelTestOutcome outcome = RunChannelTest(m_link, kind, *check.fields, *this);
    m_idle = true;
    enableInput(true);
    emit testFinished(outcome);
}

void ChannelTestDialog::Button2Click() {
    if (m_idle) {
        close();
        return;
    }
    // The pending wait for an answer ends as stopped by the user.
    m_flags.LinkAbortFlag = 1;
}

void ChannelTestDialog::closeEvent(QCloseEvent* event) {
    // The window system's close while a test runs cancels it, as "Отмена"
    // does; the dialog closes only once idle.
    if (!m_idle) {
        m_flags.LinkAbortFlag = 1;
        event->ignore();
        return;
    }
    m_lock.unlock();
    QWidget::closeEvent(event);
}

void ChannelTestDialog::message(std::string_view text, bool red) {
    RichEdit1->setFocus();
    RichEdit1->moveCursor(QTextCursor::End);
    RichEdit1->setTextColor(red ? Qt::red : Qt::black);
    RichEdit1->append(toQString(text));
}

void ChannelTestDialog::progress(int position, int maximum) {
    Gauge1->setRange(0, maximum);
    Gauge1->setValue(position);
}
