#include "app/settings/settingsdialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/settings/portdevicebox.h"
#include "app/windowing/accessibility.h"
#include "app/windowing/dialogwindow.h"
#include "qt/comportmap.h"
#include "qt/qtext.h"
#include "session/staterecord.h"
#include "text/cp1251.h"
#include "text/operatormessages.h"

SettingsDialog::SettingsDialog(OperatorSettings& settings, JobOptions& jobOptions, JobOptionsStore jobStore,
                       std::function<bool(int)> openPort, OperatorMessages& messages, QWidget* owner,
                       ComPortMap portMap)
    : QWidget(nullptr, kDialogWindowFlags),
      m_settings(settings),
      m_jobOptions(jobOptions),
      m_jobStore(std::move(jobStore)),
      m_openPort(std::move(openPort)),
      m_messages(messages),
      m_lock(this, owner) {
    installAccessibility();
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Настройка"));
    QFont bold = font();
    bold.setPixelSize(11);
    bold.setBold(true);
    setFont(bold);

    GroupBox1 = new QGroupBox(QStringLiteral(" Параметры COM-порта: "), this);
    Label1 = new QLabel(QStringLiteral("Номер порта:"), GroupBox1);
    ComboBox1 = new QComboBox(GroupBox1);
    for (int number = 1; number <= ComPortMap::kPortCount; ++number) ComboBox1->addItem(QStringLiteral("COM%1").arg(number));
    ComboBox1->addItem(QString());
    ComboBox1->setCurrentIndex(-1);
    Label3 = new QLabel(QStringLiteral("Устройство:"), GroupBox1);
    DeviceBox = new PortDeviceBox(std::move(portMap), GroupBox1);
    Label2 = new QLabel(QStringLiteral("Скорость обмена:"), GroupBox1);
    ComboBox2 = new QComboBox(GroupBox1);
    ComboBox2->addItem(QStringLiteral("19200"));
    ComboBox2->setEnabled(false);
    CheckBox1 = new QCheckBox(QStringLiteral("Разрешить запрос на чтение микросхемы"), this);
    CheckBox3 = new QCheckBox(QStringLiteral("Разрешить запрос на программирование"), this);
    CheckBox2 = new QCheckBox(QStringLiteral("Разрешить вывод отчета о выполнении"), this);
    GroupBox2 = new QGroupBox(QStringLiteral(" Производство: "), this);
    UsedOnlyBox = new QCheckBox(QStringLiteral("Программировать только занятые блоки (после стирания)"), GroupBox2);
    UsedOnlyBox->setToolTip(
        QStringLiteral("Программирование всех областей: сначала микросхема стирается, затем каждая "
                       "область передается только до последнего непустого блока. Программирование "
                       "одной области идет как обычно."));
    FailFastBox = new QCheckBox(QStringLiteral("Верификация до первого отличия"), GroupBox2);
    FailFastBox->setToolTip(QStringLiteral("Верификация и проверка на чистоту заканчиваются на первом отличии."));
    LogLabel = new QLabel(QStringLiteral("Журнал:"), GroupBox2);
    LogFileEdit = new QLineEdit(GroupBox2);
    LogFileEdit->setPlaceholderText(QStringLiteral("не ведется"));
    LogFileEdit->setToolTip(
        QStringLiteral("CSV-файл, в который после каждого программирования дописывается "
                       "строка о микросхеме. Пусто: журнал не ведется."));
    LogLabel->setBuddy(LogFileEdit);
    LogFileButton = new QPushButton(QStringLiteral("..."), GroupBox2);
    LogFileButton->setToolTip(QStringLiteral("Выбрать файл журнала"));
    LogFileButton->setFixedWidth(LogFileButton->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);

    auto* port = new QGridLayout(GroupBox1);
    port->addWidget(Label1, 0, 0);
    port->addWidget(ComboBox1, 0, 1);
    port->addWidget(Label3, 1, 0);
    port->addWidget(DeviceBox, 1, 1);
    port->addWidget(Label2, 2, 0);
    port->addWidget(ComboBox2, 2, 1);
    auto* logRow = new QHBoxLayout;
    logRow->addWidget(LogLabel);
    logRow->addWidget(LogFileEdit, 1);
    logRow->addWidget(LogFileButton);
    auto* production = new QVBoxLayout(GroupBox2);
    production->addWidget(UsedOnlyBox);
    production->addWidget(FailFastBox);
    production->addLayout(logRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(CheckBox1);
    layout->addWidget(CheckBox3);
    layout->addWidget(CheckBox2);
    layout->addWidget(GroupBox2);
    layout->addStretch();
    layout->addLayout(buttons);

    fixDialogSize(this, QSize(288, 232));
    connect(Button1, &QPushButton::clicked, this, &SettingsDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &SettingsDialog::Button2Click);
    connect(LogFileButton, &QPushButton::clicked, this, &SettingsDialog::LogFileButtonClick);
    // The device list follows the port number.
    connect(ComboBox1, &QComboBox::currentIndexChanged, DeviceBox, [this](int index) {
        if (index >= 0 && index < ComPortMap::kPortCount) DeviceBox->showPort(index + 1);
    });
}

void SettingsDialog::ShowSettings() {
    showCentred(this);
    m_lock.lock();
    FillSettings();
}

void SettingsDialog::FillSettings() {
    // Any other number leaves the list as it is.
    if (m_settings.PortNumber >= 1 && m_settings.PortNumber <= ComPortMap::kPortCount)
        ComboBox1->setCurrentIndex(m_settings.PortNumber - 1);
    DeviceBox->showPort(ComboBox1->currentIndex() + 1);
    CheckBox1->setChecked(m_settings.AskBeforeRead != 0);
    CheckBox2->setChecked(m_settings.ShowReport != 0);
    CheckBox3->setChecked(m_settings.AskBeforeProgram != 0);
    UsedOnlyBox->setChecked(m_jobOptions.usedOnly);
    FailFastBox->setChecked(m_jobOptions.failFast);
    LogFileEdit->setText(QString::fromStdString(m_jobOptions.logFile));
}

void SettingsDialog::storeJobOptions() {
    m_jobOptions.usedOnly = UsedOnlyBox->isChecked();
    m_jobOptions.failFast = FailFastBox->isChecked();
    // Made absolute now: the image file dialogs move the working folder,
    // and a relative log would follow them.
    const QString typed = LogFileEdit->text().trimmed();
    m_jobOptions.logFile = typed.isEmpty() ? std::string() : QFileInfo(typed).absoluteFilePath().toStdString();
    if (!m_jobStore.save(m_jobOptions))
        m_messages.inform(OperatorMessages::Title::kError,
                          std::string("Невозможно записать файл: "_w) + fromQStringLossy(m_jobStore.iniPath()));
}

void SettingsDialog::Button1Click() {
    // The options are taken whatever becomes of the port.
    m_settings.AskBeforeRead = CheckBox1->isChecked() ? 1 : 0;
    m_settings.AskBeforeProgram = CheckBox3->isChecked() ? 1 : 0;
    m_settings.ShowReport = CheckBox2->isChecked() ? 1 : 0;
    storeJobOptions();

    const int position = ComboBox1->currentIndex();
    if (position < 0 || position >= ComPortMap::kPortCount) {
        m_messages.inform(OperatorMessages::Title::kError, "Некорректно выбран номер COM-порта."_w);
        FillSettings();
        return;
    }
    if (!DeviceBox->storeChoice(position + 1)) {
        m_messages.inform(OperatorMessages::Title::kError,
                          std::string("Невозможно записать файл: "_w) + fromQStringLossy(DeviceBox->map().iniPath()));
        FillSettings();
        return;
    }
    // The port is closed and opened again even when its number is the same.
    if (m_openPort && m_openPort(position + 1)) {
        m_settings.PortNumber = static_cast<std::uint8_t>(position + 1);
        close();
        return;
    }
    // OpenPort has said why; the list goes back to the stored port.
    FillSettings();
}

void SettingsDialog::Button2Click() { close(); }

// A file to save into, without the overwrite question: the log is appended
// to, and one file usually gathers many runs.
void SettingsDialog::LogFileButtonClick() {
    const QString current = LogFileEdit->text().trimmed();
    QFileDialog dialog(this, QStringLiteral("Журнал производства"),
                       current.isEmpty() ? QDir::currentPath() : QFileInfo(current).absolutePath(),
                       QStringLiteral("CSV (*.csv)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Over this dialog, which stays on top of the program's windows.
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (!current.isEmpty()) dialog.selectFile(QFileInfo(current).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    LogFileEdit->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

void SettingsDialog::closeEvent(QCloseEvent* event) {
    m_lock.unlock();
    QWidget::closeEvent(event);
}
