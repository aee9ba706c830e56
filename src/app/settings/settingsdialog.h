#pragma once
// The settings dialog: the serial port of the device, the three job
// options of the operator settings and the production options (job
// options and production log). It holds no state of its own: it shows the
// settings it is given and writes them back on "Ok"; the main window
// carries the operator settings into the state file, the dialog the
// production options into their own store. A new port is opened at once.

#include <QWidget>
#include <functional>

#include "app/windowing/ownerlock.h"
#include "ops/jobrequest.h"
#include "qt/comportmap.h"
#include "qt/joboptionsstore.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class OperatorMessages;
class PortDeviceBox;
struct OperatorSettings;

class SettingsDialog : public QWidget {
    Q_OBJECT
public:
    // openPort is the main window's OpenPort: it opens COM<n>, shows the
    // link state and, on failure, its own message. settings, jobOptions and
    // messages outlive the dialog. jobStore is where "Ok" keeps jobOptions
    // for the next run. The dialog is deleted with owner; owner takes no
    // input while it is open. portMap is the port's: a device picked in the
    // list is written there before the port opens.
    SettingsDialog(OperatorSettings& settings, JobOptions& jobOptions, JobOptionsStore jobStore,
               std::function<bool(int)> openPort, OperatorMessages& messages, QWidget* owner,
               ComPortMap portMap = ComPortMap());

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
    QGroupBox* GroupBox2 = nullptr;  // "Производство"
    QCheckBox* UsedOnlyBox = nullptr;  // JobOptions::usedOnly
    QCheckBox* FailFastBox = nullptr;  // JobOptions::failFast
    QLabel* LogLabel = nullptr;
    QLineEdit* LogFileEdit = nullptr;  // JobOptions::logFile; empty: no log
    QPushButton* LogFileButton = nullptr;  // "...": picks the log's file
    QPushButton* Button1 = nullptr;  // "Ok"
    QPushButton* Button2 = nullptr;  // "Отмена"

    void Button1Click();
    void Button2Click();
    void LogFileButtonClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Takes the production options from the controls and keeps them; says
    // so when the store cannot be written (they hold for this run all the
    // same).
    void storeJobOptions();

    OperatorSettings& m_settings;
    JobOptions& m_jobOptions;
    JobOptionsStore m_jobStore;
    std::function<bool(int)> m_openPort;
    OperatorMessages& m_messages;
    OwnerLock m_lock;
};
