#pragma once
// The settings dialog: the serial port of the device and the three job
// options of the operator settings. It holds no state of its own: it shows
// the settings it is given and writes them back on "Ok"; the main window
// carries them into the state file. A new port is opened at once.

#include <QWidget>
#include <functional>

#include "app/windowing/ownerlock.h"
#include "qt/comportmap.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class OperatorMessages;
class PortDeviceBox;
struct OperatorSettings;

class TFmCfgSoft : public QWidget {
    Q_OBJECT
public:
    // openPort is the main window's OpenPort: it opens COM<n>, shows the
    // link state and, on failure, its own message. settings and messages
    // outlive the dialog. The dialog is deleted with owner; owner takes no
    // input while it is open. portMap is the port's: a device picked in the
    // list is written there before the port opens.
    TFmCfgSoft(OperatorSettings& settings, std::function<bool(int)> openPort, OperatorMessages& messages,
               QWidget* owner, ComPortMap portMap = ComPortMap());

    // Opens the dialog (menu item "Настройка") and returns at once.
    void ShowSettings();
    // The controls from the settings.
    void FillSettings();

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;  // "COM1".."COM10", then an empty item
    QLabel* Label3 = nullptr;
    PortDeviceBox* DeviceBox = nullptr;  // the devices; the port's is selected
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox2 = nullptr;  // "19200", fixed
    QCheckBox* CheckBox1 = nullptr;  // AskBeforeRead
    QCheckBox* CheckBox3 = nullptr;  // AskBeforeProgram
    QCheckBox* CheckBox2 = nullptr;  // ShowReport
    QPushButton* Button1 = nullptr;  // "Ok"
    QPushButton* Button2 = nullptr;  // "Отмена"

    void Button1Click();
    void Button2Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    OperatorSettings& m_settings;
    std::function<bool(int)> m_openPort;
    OperatorMessages& m_messages;
    OwnerLock m_lock;
};
