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
#include "qt/productionsettings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeySequenceEdit;
class QSpinBox;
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
    // The image file the window holds now, which operator mode fixes when
    // "Ok" switches it on.
    void setImageFile(const QString& file) { m_imageFile = file; }
    // The controls from the settings.
    void FillSettings();

    QGroupBox* portGroup = nullptr;
    QLabel* portLabel = nullptr;
    QComboBox* portNumber = nullptr;  // "COM1".."COM10", then an empty item
    QLabel* deviceLabel = nullptr;
    PortDeviceBox* deviceBox = nullptr;  // the devices; the port's is selected
    QLabel* speedLabel = nullptr;
    QComboBox* speed = nullptr;  // "19200", fixed
    QCheckBox* askBeforeRead = nullptr;  // AskBeforeRead
    QCheckBox* askBeforeProgram = nullptr;  // AskBeforeProgram
    QCheckBox* showReport = nullptr;  // ShowReport
    QCheckBox* clearBeforeOpenBox = nullptr;  // JobOptionsStore::clearsBeforeOpen
    QGroupBox* productionGroup = nullptr;  // "Производство"
    QCheckBox* usedOnlyBox = nullptr;  // JobOptions::usedOnly
    QCheckBox* failFastBox = nullptr;  // JobOptions::failFast
    QCheckBox* keepDataBox = nullptr;  // JobOptions::keepData
    QLabel* logLabel = nullptr;
    QLineEdit* logFileEdit = nullptr;  // JobOptions::logFile; empty: no log
    QPushButton* logFileButton = nullptr;  // "...": picks the log's file
    // The units' serial numbers (ProductionSettings): a counter file, and
    // where and how each number goes into the image.
    QLineEdit* serialFileEdit = nullptr;  // empty: no numbers
    QPushButton* serialFileButton = nullptr;
    QLineEdit* serialAtEdit = nullptr;  // "7F0h"
    QComboBox* serialFormatBox = nullptr;  // "retlw", "raw"
    QSpinBox* serialWordsBox = nullptr;  // 1..8
    QLineEdit* serialFirstEdit = nullptr;  // the first number of a new counter file
    // A production floor's batch instead of the counter file: the floor's
    // connection text (never its password) and a batch from its list.
    QLineEdit* floorEdit = nullptr;
    QComboBox* batchBox = nullptr;  // editable: a name may be typed
    QPushButton* batchListButton = nullptr;  // "Партии": the floor's batches into the list
    // The production station (StationSettings).
    QKeySequenceEdit* startKeyEdit = nullptr;  // the foot switch's key besides Enter
    QCheckBox* operatorModeBox = nullptr;
    QPushButton* okButton = nullptr;  // "Ok"
    QPushButton* cancelButton = nullptr;  // "Отмена"

    void confirm();
    void cancel();
    void chooseLogFile();
    void chooseSerialFile();
    void listFloorBatches();

signals:
    // "Ok" took the file option: opening a file clears the areas first.
    void clearBeforeOpenChosen(bool clear);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape is "Отмена", as in the program's other dialogs.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Takes the production options from the controls and keeps them; says
    // so when the store cannot be written (they hold for this run all the
    // same).
    void storeJobOptions();

    OperatorSettings& m_settings;
    JobOptions& m_jobOptions;
    JobOptionsStore m_jobStore;
    ProductionSettingsStore m_productionStore;
    QString m_imageFile;
    std::function<bool(int)> m_openPort;
    OperatorMessages& m_messages;
    OwnerLock m_lock;
};
