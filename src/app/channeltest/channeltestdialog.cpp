/*
 * Takes the parameters of a channel test from the operator, runs the test and shows its messages
 * and progress. ShowTest resets the form, then startTest checks the fields and calls
 * RunChannelTest with this dialog as the sink for message and progress. m_idle is false while that
 * call lasts, and both cancelTest and closeEvent go by it: idle, they close the dialog; busy, they
 * raise LinkAbortFlag and leave it open. The owner is locked from ShowTest until a close is
 * accepted.
 */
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

// Many styles draw a plain combo box in the Button colour and an editable one or a text box in
// Base, so both roles are set. The rest of the palette is kept.
void paintField(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, kFieldColour);
    palette.setColor(QPalette::Button, kFieldColour);
    widget->setPalette(palette);
}
}  // namespace

const QStringList& ChannelTestDialog::presetPatterns() {
    // Built on the first call and kept, so the returned reference stays valid. The repeated
    // entries come to 128, 110 and 128 digits.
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

// The window gets no Qt parent, because a child would be disabled together with the owner; m_lock
// makes the tie to owner instead.
ChannelTestDialog::ChannelTestDialog(DeviceLink& link, LinkFlags& flags, OperatorMessages& messages, QWidget* owner)
    : QWidget(nullptr, kDialogWindowFlags), m_link(link), m_flags(flags), m_messages(messages), m_lock(this, owner) {
    installAccessibility();
    // Closing this parentless window must not count as closing the last window of the application,
    // which would end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Тестирование внешнего устройства"));

    parametersBox = new QGroupBox(QStringLiteral(" Параметры теста: "), this);
    testKind = new QComboBox(parametersBox);
    testKind->addItems({QStringLiteral("Прямое тестирование канала"), QStringLiteral("Зеркальное тестирование канала"),
                         QStringLiteral("Тестирование Qor-панели")});
    pattern = new QComboBox(parametersBox);
    pattern->setEditable(true);
    // Enter in the field does not add the typed text to the list, so the list holds the presets
    // alone and ShowTest can tell a typed pattern by looking it up.
    pattern->setInsertPolicy(QComboBox::NoInsert);
    pattern->addItems(presetPatterns());
    frameCount = new QComboBox(parametersBox);
    for (const int count : {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1500, 2000})
        frameCount->addItem(QString::number(count));
    pause = new QComboBox(parametersBox);
    for (int ms = 500; ms <= 5000; ms += 500) pause->addItem(QString::number(ms));
    for (QComboBox* list : {testKind, pattern, frameCount, pause}) {
        list->setCurrentIndex(-1);
        paintField(list);
        // The 128-digit presets would otherwise push the labels aside.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(12);
    }

    messagesBox = new QGroupBox(QStringLiteral(" Окно сообщений: "), this);
    messageLog = new QTextEdit(messagesBox);
    messageLog->setReadOnly(true);
    paintField(messageLog);
    gauge = new QProgressBar(this);
    okButton = new QPushButton(QStringLiteral("Ok"), this);
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);

    auto* fields = new QFormLayout(parametersBox);
    fields->setContentsMargins(6, 4, 6, 4);
    fields->setVerticalSpacing(3);
    fields->addRow(QStringLiteral("Название теста:"), testKind);
    fields->addRow(QStringLiteral("Поле данных (Hex):"), pattern);
    fields->addRow(QStringLiteral("Количество СЕ:"), frameCount);
    fields->addRow(QStringLiteral("Пауза (мс):"), pause);
    auto* messageBox = new QVBoxLayout(messagesBox);
    messageBox->setContentsMargins(6, 4, 6, 6);
    messageBox->addWidget(messageLog);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(gauge, 1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(parametersBox);
    layout->addWidget(messagesBox, 1);
    layout->addLayout(buttons);

    fixDialogSize(this, QSize(431, 274));
    connect(testKind, &QComboBox::currentIndexChanged, this, &ChannelTestDialog::testKindChanged);
    connect(okButton, &QPushButton::clicked, this, &ChannelTestDialog::startTest);
    connect(cancelButton, &QPushButton::clicked, this, &ChannelTestDialog::cancelTest);
}

// Choices made at an earlier showing are kept, apart from a typed pattern; the log and the gauge
// start afresh.
void ChannelTestDialog::ShowTest() {
    showCentred(this);
    m_lock.lock();
    for (QComboBox* list : {testKind, frameCount, pause})
        if (list->currentIndex() < 0) list->setCurrentIndex(0);
    // A typed pattern that is none of the presets gives way to the first.
    const int preset = pattern->findText(pattern->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    pattern->setCurrentIndex(preset < 0 ? 0 : preset);
    // The comparison above heeds case, so a typed "aaaaaaaaaa" is no preset: findText gives -1,
    // row 0 is chosen and the field shows 5555555555.
    pattern->setEditText(pattern->itemText(pattern->currentIndex()));
    messageLog->clear();
    gauge->setRange(0, 100);
    gauge->setValue(0);
    enableInput(true);
    m_idle = true;
}

// The cases follow the order in which the constructor adds the items to testKind. Row 0, and no
// selection (-1), give the direct test.
ChannelTestKind ChannelTestDialog::chosenTest() const {
    switch (testKind->currentIndex()) {
        case 1: return ChannelTestKind::kMirror;
        case 2: return ChannelTestKind::kQorPanel;
        default: return ChannelTestKind::kDirect;
    }
}

// The panel test leaves only the pause open, the other two only the pattern and the frame count.
// During a test nothing changes here, so the lists stay disabled; startTest therefore sets m_idle
// back before it calls enableInput(true).
void ChannelTestDialog::testKindChanged() {
    if (!m_idle) return;
    const bool panel = chosenTest() == ChannelTestKind::kQorPanel;
    pattern->setEnabled(!panel);
    frameCount->setEnabled(!panel);
    pause->setEnabled(panel);
}

// Enabling goes through testKindChanged, because which lists open depends on the test.
// cancelButton is not touched, as it has to work during a test.
void ChannelTestDialog::enableInput(bool enabled) {
    okButton->setEnabled(enabled);
    testKind->setEnabled(enabled);
    if (enabled) {
        testKindChanged();
        return;
    }
    for (QComboBox* list : {pattern, frameCount, pause}) list->setEnabled(false);
}

void ChannelTestDialog::startTest() {
    if (!m_idle) return;
    enableInput(false);
    const ChannelTestKind kind = chosenTest();
    // A text with characters outside Windows-1251 is no hex; the check says so.
    const std::string data = fromQString(pattern->currentText()).value_or("?");
    const std::string count = fromQString(frameCount->currentText()).value_or("?");
    // The check comes before m_idle is cleared, so refused fields only bring a message and the
    // form back, with no testFinished.
    const ChannelTestCheck check = CheckChannelTestFields(kind, data, count);
    if (!check.fields) {
        m_messages.inform(OperatorMessages::Title::kError, check.error);
        enableInput(true);
        return;
    }
    m_idle = false;
    // The outcome is the return value, so the whole test runs inside this call. The fields can be
    // dereferenced because the check above has returned without them.
    const ChannelTestOutcome outcome = RunChannelTest(m_link, kind, *check.fields, *this);
    m_idle = true;
    enableInput(true);
    // Emitted last, when idle() is true again and the form is enabled, so a connected slot may
    // start the next test.
    emit testFinished(outcome);
}

// During a test this only raises the flag; the dialog stays open until the operator closes it once
// startTest has finished.
void ChannelTestDialog::cancelTest() {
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
    // Reached only when idle. Without this the owner would stay disabled after the dialog has
    // gone.
    m_lock.unlock();
    QWidget::closeEvent(event);
}

void ChannelTestDialog::message(std::string_view text, bool red) {
    messageLog->setFocus();
    // The colour applies at the cursor, and to a selection if there is one. Moving to the end
    // first drops a selection the operator made, which would otherwise be recoloured, and lets
    // append take the new colour.
    messageLog->moveCursor(QTextCursor::End);
    messageLog->setTextColor(red ? Qt::red : Qt::black);
    messageLog->append(toQString(text));
}

void ChannelTestDialog::progress(int position, int maximum) {
    // The range goes first because setValue ignores a value outside it: with the range still 0 to
    // 100, position 150 of 200 would be lost.
    gauge->setRange(0, maximum);
    gauge->setValue(position);
}
