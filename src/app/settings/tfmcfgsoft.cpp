#include "app/settings/tfmcfgsoft.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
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

TFmCfgSoft::TFmCfgSoft(OperatorSettings& settings, std::function<bool(int)> openPort, OperatorMessages& messages,
                       QWidget* owner, ComPortMap portMap)
    : QWidget(nullptr, kDialogWindowFlags),
      m_settings(settings),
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
    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);

    auto* port = new QGridLayout(GroupBox1);
    port->addWidget(Label1, 0, 0);
    port->addWidget(ComboBox1, 0, 1);
    port->addWidget(Label3, 1, 0);
    port->addWidget(DeviceBox, 1, 1);
    port->addWidget(Label2, 2, 0);
    port->addWidget(ComboBox2, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(CheckBox1);
    layout->addWidget(CheckBox3);
    layout->addWidget(CheckBox2);
    layout->addStretch();
    layout->addLayout(buttons);

    fixDialogSize(this, QSize(288, 232));
    connect(Button1, &QPushButton::clicked, this, &TFmCfgSoft::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFmCfgSoft::Button2Click);
    // The device list follows the port number.
    connect(ComboBox1, &QComboBox::currentIndexChanged, DeviceBox, [this](int index) {
        if (index >= 0 && index < ComPortMap::kPortCount) DeviceBox->showPort(index + 1);
    });
}

void TFmCfgSoft::ShowSettings() {
    showCentred(this);
    m_lock.lock();
    FillSettings();
}

void TFmCfgSoft::FillSettings() {
    // Any other number leaves the list as it is.
    if (m_settings.PortNumber >= 1 && m_settings.PortNumber <= ComPortMap::kPortCount)
        ComboBox1->setCurrentIndex(m_settings.PortNumber - 1);
    DeviceBox->showPort(ComboBox1->currentIndex() + 1);
    CheckBox1->setChecked(m_settings.AskBeforeRead != 0);
    CheckBox2->setChecked(m_settings.ShowReport != 0);
    CheckBox3->setChecked(m_settings.AskBeforeProgram != 0);
}

void TFmCfgSoft::Button1Click() {
    // The options are taken whatever becomes of the port.
    m_settings.AskBeforeRead = CheckBox1->isChecked() ? 1 : 0;
    m_settings.AskBeforeProgram = CheckBox3->isChecked() ? 1 : 0;
    m_settings.ShowReport = CheckBox2->isChecked() ? 1 : 0;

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

void TFmCfgSoft::Button2Click() { close(); }

void TFmCfgSoft::closeEvent(QCloseEvent* event) {
    m_lock.unlock();
    QWidget::closeEvent(event);
}
