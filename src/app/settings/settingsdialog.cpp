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
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/settings/portdevicebox.h"
#include "app/windowing/accessibility.h"
#include "app/windowing/dialogwindow.h"
#include "floor/pgconnection.h"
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
      m_productionStore(m_jobStore.iniPath()),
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

    portGroup = new QGroupBox(QStringLiteral(" Параметры COM-порта: "), this);
    portLabel = new QLabel(QStringLiteral("Номер порта:"), portGroup);
    portNumber = new QComboBox(portGroup);
    for (int number = 1; number <= ComPortMap::kPortCount; ++number) portNumber->addItem(QStringLiteral("COM%1").arg(number));
    portNumber->addItem(QString());
    portNumber->setCurrentIndex(-1);
    deviceLabel = new QLabel(QStringLiteral("Устройство:"), portGroup);
    deviceBox = new PortDeviceBox(std::move(portMap), portGroup);
    speedLabel = new QLabel(QStringLiteral("Скорость обмена:"), portGroup);
    speed = new QComboBox(portGroup);
    speed->addItem(QStringLiteral("19200"));
    speed->setEnabled(false);
    askBeforeRead = new QCheckBox(QStringLiteral("Разрешить запрос на чтение микросхемы"), this);
    askBeforeProgram = new QCheckBox(QStringLiteral("Разрешить запрос на программирование"), this);
    showReport = new QCheckBox(QStringLiteral("Разрешить вывод отчета о выполнении"), this);
    clearBeforeOpenBox = new QCheckBox(QStringLiteral("Очищать поля перед открытием"), this);
    clearBeforeOpenBox->setToolTip(
        QStringLiteral("Открытый файл заменяет все данные полей. Выключено: файл ложится поверх "
                       "того, что уже есть в полях (например, данные EEPROM к программе)."));
    productionGroup = new QGroupBox(QStringLiteral(" Производство: "), this);
    usedOnlyBox = new QCheckBox(QStringLiteral("Программировать только занятые блоки (после стирания)"), productionGroup);
    usedOnlyBox->setToolTip(
        QStringLiteral("Программирование всех областей: сначала микросхема стирается, затем каждая "
                       "область передается только до последнего непустого блока. Программирование "
                       "одной области идет как обычно."));
    failFastBox = new QCheckBox(QStringLiteral("Верификация до первого отличия"), productionGroup);
    failFastBox->setToolTip(QStringLiteral("Верификация и проверка на чистоту заканчиваются на первом отличии."));
    keepDataBox = new QCheckBox(QStringLiteral("Сохранять область данных при программировании"), productionGroup);
    keepDataBox->setToolTip(
        QStringLiteral("Программирование всех областей: область данных (EEPROM) сначала читается, после "
                       "стирания и программирования остальных областей записывается обратно, затем "
                       "проверяется вся микросхема."));
    logLabel = new QLabel(QStringLiteral("Журнал:"), productionGroup);
    logFileEdit = new QLineEdit(productionGroup);
    logFileEdit->setPlaceholderText(QStringLiteral("не ведется"));
    logFileEdit->setToolTip(
        QStringLiteral("CSV-файл, в который после каждого программирования дописывается "
                       "строка о микросхеме. Пусто: журнал не ведется."));
    logLabel->setBuddy(logFileEdit);
    logFileButton = new QPushButton(QStringLiteral("..."), productionGroup);
    logFileButton->setToolTip(QStringLiteral("Выбрать файл журнала"));
    logFileButton->setFixedWidth(logFileButton->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    serialFileEdit = new QLineEdit(productionGroup);
    serialFileEdit->setPlaceholderText(QStringLiteral("без номеров"));
    serialFileEdit->setToolTip(
        QStringLiteral("Файл счетчика серийных номеров: в нем следующий номер, рядом журнал выданных номеров. "
                       "Номер записывается в образ каждой микросхемы станции производства. Пусто: без номеров."));
    serialFileButton = new QPushButton(QStringLiteral("..."), productionGroup);
    serialFileButton->setToolTip(QStringLiteral("Выбрать файл счетчика"));
    serialFileButton->setFixedWidth(logFileButton->width());
    serialAtEdit = new QLineEdit(productionGroup);
    serialAtEdit->setPlaceholderText(QStringLiteral("7F0h"));
    serialAtEdit->setToolTip(QStringLiteral("Адрес слова (шестнадцатеричный) в области программы или данных."));
    serialFormatBox = new QComboBox(productionGroup);
    serialFormatBox->addItems({QStringLiteral("retlw"), QStringLiteral("raw")});
    serialFormatBox->setToolTip(
        QStringLiteral("retlw: по команде RETLW на байт, старший первым; raw: число в словах подряд, младшее первым."));
    serialWordsBox = new QSpinBox(productionGroup);
    serialWordsBox->setRange(1, 8);
    serialWordsBox->setToolTip(QStringLiteral("Число слов серийного номера."));
    serialFirstEdit = new QLineEdit(productionGroup);
    serialFirstEdit->setPlaceholderText(QStringLiteral("1"));
    serialFirstEdit->setToolTip(QStringLiteral("Первый номер нового файла счетчика (десятичный или шестнадцатеричный с h)."));
    floorEdit = new QLineEdit(productionGroup);
    floorEdit->setPlaceholderText(QStringLiteral("нет: номера из файла счетчика"));
    floorEdit->setToolTip(
        QStringLiteral("Строка подключения к производственной базе PostgreSQL (host=... dbname=...). Пароль "
                       "здесь не хранится: он в файле паролей libpq (~/.pgpass)."));
    batchBox = new QComboBox(productionGroup);
    batchBox->setEditable(true);
    batchBox->setToolTip(QStringLiteral("Партия производственной базы: номера и счет микросхем берутся из нее."));
    batchListButton = new QPushButton(QStringLiteral("Партии"), productionGroup);
    batchListButton->setToolTip(QStringLiteral("Получить список партий производственной базы"));
    startKeyEdit = new QKeySequenceEdit(productionGroup);
    startKeyEdit->setToolTip(QStringLiteral("Клавиша педали: запускает все включенные программаторы, как «Пуск» и Enter."));
    operatorModeBox = new QCheckBox(QStringLiteral("Режим оператора: запуск сразу в окно производства"), productionGroup);
    operatorModeBox->setToolTip(
        QStringLiteral("Программа открывается в окне производства с текущими микросхемой, образом и партией; "
                       "выход из него требует пароля уровня 1."));
    okButton = new QPushButton(QStringLiteral("Ok"), this);
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);

    auto* port = new QGridLayout(portGroup);
    port->addWidget(portLabel, 0, 0);
    port->addWidget(portNumber, 0, 1);
    port->addWidget(deviceLabel, 1, 0);
    port->addWidget(deviceBox, 1, 1);
    port->addWidget(speedLabel, 2, 0);
    port->addWidget(speed, 2, 1);
    auto* logRow = new QHBoxLayout;
    logRow->addWidget(logLabel);
    logRow->addWidget(logFileEdit, 1);
    logRow->addWidget(logFileButton);
    auto* production = new QVBoxLayout(productionGroup);
    production->addWidget(usedOnlyBox);
    production->addWidget(failFastBox);
    production->addWidget(keepDataBox);
    production->addLayout(logRow);
    auto* serials = new QGridLayout;
    auto* serialFileLabel = new QLabel(QStringLiteral("Номера:"), productionGroup);
    serialFileLabel->setBuddy(serialFileEdit);
    auto* serialFileRow = new QHBoxLayout;
    serialFileRow->addWidget(serialFileEdit, 1);
    serialFileRow->addWidget(serialFileButton);
    serials->addWidget(serialFileLabel, 0, 0);
    serials->addLayout(serialFileRow, 0, 1, 1, 3);
    serials->addWidget(new QLabel(QStringLiteral("Адрес:"), productionGroup), 1, 0);
    serials->addWidget(serialAtEdit, 1, 1);
    serials->addWidget(new QLabel(QStringLiteral("Формат:"), productionGroup), 1, 2);
    serials->addWidget(serialFormatBox, 1, 3);
    serials->addWidget(new QLabel(QStringLiteral("Слов:"), productionGroup), 2, 0);
    serials->addWidget(serialWordsBox, 2, 1);
    serials->addWidget(new QLabel(QStringLiteral("Первый:"), productionGroup), 2, 2);
    serials->addWidget(serialFirstEdit, 2, 3);
    serials->addWidget(new QLabel(QStringLiteral("База:"), productionGroup), 3, 0);
    serials->addWidget(floorEdit, 3, 1, 1, 3);
    auto* batchRow = new QHBoxLayout;
    batchRow->addWidget(batchBox, 1);
    batchRow->addWidget(batchListButton);
    serials->addWidget(new QLabel(QStringLiteral("Партия:"), productionGroup), 4, 0);
    serials->addLayout(batchRow, 4, 1, 1, 3);
    serials->addWidget(new QLabel(QStringLiteral("Педаль:"), productionGroup), 5, 0);
    serials->addWidget(startKeyEdit, 5, 1, 1, 3);
    production->addLayout(serials);
    production->addWidget(operatorModeBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(portGroup);
    layout->addWidget(askBeforeRead);
    layout->addWidget(askBeforeProgram);
    layout->addWidget(showReport);
    layout->addWidget(clearBeforeOpenBox);
    layout->addWidget(productionGroup);
    layout->addStretch();
    layout->addLayout(buttons);

    fixDialogSize(this, QSize(288, 232));
    connect(okButton, &QPushButton::clicked, this, &SettingsDialog::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &SettingsDialog::cancel);
    connect(logFileButton, &QPushButton::clicked, this, &SettingsDialog::chooseLogFile);
    connect(serialFileButton, &QPushButton::clicked, this, &SettingsDialog::chooseSerialFile);
    connect(batchListButton, &QPushButton::clicked, this, &SettingsDialog::listFloorBatches);
    // The device list follows the port number.
    connect(portNumber, &QComboBox::currentIndexChanged, deviceBox, [this](int index) {
        if (index >= 0 && index < ComPortMap::kPortCount) deviceBox->showPort(index + 1);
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
        portNumber->setCurrentIndex(m_settings.PortNumber - 1);
    deviceBox->showPort(portNumber->currentIndex() + 1);
    askBeforeRead->setChecked(m_settings.AskBeforeRead != 0);
    showReport->setChecked(m_settings.ShowReport != 0);
    askBeforeProgram->setChecked(m_settings.AskBeforeProgram != 0);
    usedOnlyBox->setChecked(m_jobOptions.usedOnly);
    failFastBox->setChecked(m_jobOptions.failFast);
    keepDataBox->setChecked(m_jobOptions.keepData);
    logFileEdit->setText(QString::fromStdString(m_jobOptions.logFile));
    clearBeforeOpenBox->setChecked(m_jobStore.clearsBeforeOpen());
    const ProductionSettings production = m_productionStore.production();
    serialFileEdit->setText(production.serialFile);
    serialAtEdit->setText(QString::fromStdString(production.stamp.address));
    serialFormatBox->setCurrentIndex(production.stamp.format == "raw" ? 1 : 0);
    serialWordsBox->setValue(production.stamp.words.empty() ? 4 : QString::fromStdString(production.stamp.words).toInt());
    serialFirstEdit->setText(production.serialFirst);
    floorEdit->setText(production.floorConnection);
    batchBox->clear();
    batchBox->setEditText(production.floorBatch);
    const StationSettings station = m_productionStore.station();
    startKeyEdit->setKeySequence(QKeySequence(station.startKey));
    operatorModeBox->setChecked(station.operatorMode);
}

void SettingsDialog::storeJobOptions() {
    m_jobOptions.usedOnly = usedOnlyBox->isChecked();
    m_jobOptions.failFast = failFastBox->isChecked();
    m_jobOptions.keepData = keepDataBox->isChecked();
    // Made absolute now: the image file dialogs move the working folder,
    // and a relative log would follow them.
    const QString typed = logFileEdit->text().trimmed();
    m_jobOptions.logFile = typed.isEmpty() ? std::string() : QFileInfo(typed).absoluteFilePath().toStdString();
    const bool clear = clearBeforeOpenBox->isChecked();
    emit clearBeforeOpenChosen(clear);
    // The production settings are written only once the operator changed
    // them, so that a file without them stays so.
    ProductionSettings production;
    const QString serialFile = serialFileEdit->text().trimmed();
    production.serialFile = serialFile.isEmpty() ? QString() : QFileInfo(serialFile).absoluteFilePath();
    production.stamp.address = serialAtEdit->text().trimmed().toStdString();
    production.stamp.format = serialFormatBox->currentText().toStdString();
    production.stamp.words = std::to_string(serialWordsBox->value());
    production.serialFirst = serialFirstEdit->text().trimmed();
    production.floorConnection = floorEdit->text().trimmed();
    production.floorBatch = batchBox->currentText().trimmed();
    const ProductionSettings before = m_productionStore.production();
    // As the controls showed it, the floor's keys left to their own rule.
    ProductionSettings shownBefore = before;
    if (shownBefore.stamp.format.empty()) shownBefore.stamp.format = "retlw";
    if (shownBefore.stamp.words.empty()) shownBefore.stamp.words = "4";
    shownBefore.floorConnection = production.floorConnection;
    shownBefore.floorBatch = production.floorBatch;
    bool stored = production == shownBefore || m_productionStore.save(production);
    // The floor's keys are the command line's too, kept by their own rule:
    // a connection text with a password is refused, never written.
    if (production.floorConnection != before.floorConnection &&
        !m_jobStore.setFloorConnection(production.floorConnection)) {
        if (carriesPassword(production.floorConnection.toStdString()))
            m_messages.inform(OperatorMessages::Title::kError,
                              "Строка подключения содержит пароль, а пароль в настройках не хранится: уберите его "
                              "и запишите в файл паролей libpq (~/.pgpass)."_w);
        else
            stored = false;
    }
    if (production.floorBatch != before.floorBatch) stored = m_jobStore.setFloorBatch(production.floorBatch) && stored;
    StationSettings station = m_productionStore.station();
    const StationSettings stationBefore = station;
    station.startKey = startKeyEdit->keySequence().toString();
    station.operatorMode = operatorModeBox->isChecked();
    if (station.operatorMode && !stationBefore.operatorMode) station.image = m_imageFile;
    if (!(station == stationBefore)) stored = m_productionStore.save(station) && stored;
    if (!stored || !m_jobStore.save(m_jobOptions) || !m_jobStore.setClearsBeforeOpen(clear))
        m_messages.inform(OperatorMessages::Title::kError,
                          std::string("Невозможно записать файл: "_w) + fromQStringLossy(m_jobStore.iniPath()));
}

void SettingsDialog::confirm() {
    // The options are taken whatever becomes of the port.
    m_settings.AskBeforeRead = askBeforeRead->isChecked() ? 1 : 0;
    m_settings.AskBeforeProgram = askBeforeProgram->isChecked() ? 1 : 0;
    m_settings.ShowReport = showReport->isChecked() ? 1 : 0;
    storeJobOptions();

    const int position = portNumber->currentIndex();
    if (position < 0 || position >= ComPortMap::kPortCount) {
        m_messages.inform(OperatorMessages::Title::kError, "Некорректно выбран номер COM-порта."_w);
        FillSettings();
        return;
    }
    if (!deviceBox->storeChoice(position + 1)) {
        m_messages.inform(OperatorMessages::Title::kError,
                          std::string("Невозможно записать файл: "_w) + fromQStringLossy(deviceBox->map().iniPath()));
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

void SettingsDialog::cancel() { close(); }

namespace {
// A file to save into, without the overwrite question (the log is appended
// to and one file gathers many runs; a counter file is read first), picked
// over the dialog, which stays on top of the program's windows, into edit.
void chooseFileInto(QWidget* over, QLineEdit* edit, const QString& title, const QString& filter,
                    const QString& suffix) {
    const QString current = edit->text().trimmed();
    QFileDialog dialog(over, title, current.isEmpty() ? QDir::currentPath() : QFileInfo(current).absolutePath(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (!current.isEmpty()) dialog.selectFile(QFileInfo(current).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    edit->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}
}  // namespace

void SettingsDialog::chooseLogFile() {
    chooseFileInto(this, logFileEdit, QStringLiteral("Журнал производства"), QStringLiteral("CSV (*.csv)"),
                   QStringLiteral("csv"));
}

void SettingsDialog::chooseSerialFile() {
    chooseFileInto(this, serialFileEdit, QStringLiteral("Файл счетчика серийных номеров"), QString(), QString());
}

void SettingsDialog::listFloorBatches() {
    std::string error;
    const std::optional<QStringList> names = floorBatchNames(floorEdit->text(), error);
    if (!names) {
        m_messages.inform(OperatorMessages::Title::kError,
                          std::string("Нет связи с производственной базой: "_w) + cp1251::fromUtf8Lossy(error));
        return;
    }
    const QString typed = batchBox->currentText();
    batchBox->clear();
    batchBox->addItems(*names);
    batchBox->setEditText(typed.isEmpty() && !names->isEmpty() ? names->constLast() : typed);
}

void SettingsDialog::closeEvent(QCloseEvent* event) {
    m_lock.unlock();
    QWidget::closeEvent(event);
}

void SettingsDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}
