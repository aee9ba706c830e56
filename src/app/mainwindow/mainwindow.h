#pragma once
// The main window. Its menu and tool bar come from one table of commands
// (MainCommands), its panels show the chip session's areas and
// configuration (AreaPanels). It owns the program-wide parts (chip database
// store, serial port, link, chip session and operator settings) and hands
// each command to the core unit that does the work. The rules themselves
// (which command is enabled, what a file command does, what the state file
// holds, which job a chip admits) live in the core's session and ops
// layers.

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "chipdb/chipstore.h"
#include "image/intelhexfile.h"
#include "link/devicelink.h"
#include "link/linkflags.h"
#include "link/steadylinkclock.h"
#include "ops/jobenvironment.h"
#include "ops/jobrequest.h"
#include "production/serialstamp.h"
#include "qt/calibrationbackupfile.h"
#include "qt/comportmap.h"
#include "qt/joboptionsstore.h"
#include "qt/qteventpump.h"
#include "qt/deviceport.h"
#include "session/commandstates.h"
#include "session/imagefilecommands.h"
#include "session/imagefiles.h"
#include "session/statekeeper.h"

class QAction;
class QLabel;
class AreaPanels;
class ChipNameLabel;
class MainCommands;
class ChipSelectionDialog;
class IdentifierWindow;
class SignatureWindow;
class DebugWindow;
class ChipDatabaseEditor;
class PasswordDialog;
class SettingsDialog;
class JobDialog;
class ChannelTestDialog;
class StationWindow;
class ProductionBatch;
class OperatorMessages;
class FileDialogs;
struct JobOutcome;

class MainWindow : public QMainWindow, private StateHost {
    Q_OBJECT
public:
    // Where the window meets the operator and the outside world; tests hand
    // in their own answers. Null members get the real Qt implementations.
    struct Seams {
        OperatorMessages* messages = nullptr;
        FileDialogs* fileDialogs = nullptr;
        ComPortMap portMap = ComPortMap();
        JobOptionsStore jobOptions = JobOptionsStore();
        // The entry typed to leave operator mode (Windows-1251); nullopt
        // when the operator cancelled. Null: a password box.
        std::function<std::optional<std::string>()> operatorModeEntry;
    };

    explicit MainWindow(QWidget* parent = nullptr);
    explicit MainWindow(Seams seams, QWidget* parent = nullptr);
    ~MainWindow() override;

    // False when start-up ended the program (no database and the operator
    // declined, or the file could not be made); main then quits at once.
    bool started() const { return m_started; }

    // Program-wide state.
    ShellState& state() { return m_state; }
    ChipSession& session() { return m_state.session; }
    const ChipRecord& currentChip() const { return m_state.session.chip(); }
    ChipStore& chipStore() { return m_store; }
    DeviceLink& link() { return m_link; }
    DevicePort& port() { return m_port; }
    const std::string& currentImageFile() const { return m_currentFile; }
    const CommandStates& commandStates() const { return m_commands; }
    // The text of status panel 0 (version), 1 (link), 2 (image file) or 3
    // (the image's checksum as the chip maker's tools show it).
    QString statusText(int panel) const;

    // The menu item or tool button of a command with a state of its own.
    QAction* action(Command command) const;

    // The windows this one opens, made once the chip database is loaded
    // (null before); the device test is made on first use.
    ChipSelectionDialog* chipSelection() const { return m_chipSelection; }
    IdentifierWindow* identifierWindow() const { return m_identifierWindow; }
    SignatureWindow* signatureWindow() const { return m_signatureWindow; }
    DebugWindow* debugWindow() const { return m_debugWindow; }
    ChipDatabaseEditor* chipEditor() const { return m_chipEditor; }
    PasswordDialog* passwordDialog() const { return m_passwordDialog; }
    SettingsDialog* settingsDialog() const { return m_settingsDialog; }
    JobDialog* jobDialog() const { return m_jobDialog; }
    ChannelTestDialog* channelTestDialog() const { return m_channelTestDialog; }
    // The production station while it is open; null otherwise.
    StationWindow* stationWindow() const { return m_stationWindow; }

    // Commands, as the operator gives them from the menu or the tool bar.
    void openImage();
    void saveImage();
    void saveImageAs();
    void exitProgram();
    void selectChip();
    void clearAreas();
    void showIdentifierWindow();
    void showSignatureWindow();
    void showDebugWindow();
    void askPassword();
    void openSettings();
    void editChipDatabase();
    void testChannel();
    // Reads the device ID of the chip in the socket with the current chip's
    // entry, writes nothing, and names the chips it belongs to in the job's
    // report; offers to switch to the one of the current group it names.
    void detectChip();
    // "Производство…": the production station over the programmers of the
    // port map. This window lets its own port go first, since the station's
    // tiles open the ports themselves, and opens it again at its next
    // device command.
    void openStation();
    // Operator mode (settings.ini, [station] OperatorMode): the program
    // opens the image the settings fix and goes straight into the station,
    // this window hidden and its configuration read-only; closing the
    // station, with the level-1 password, brings this window back. Called
    // once the window is shown; does nothing without operator mode.
    void enterOperatorModeIfSet();
    // The device commands: the production options added (WithJobOptions),
    // the chip-type check, then the job. The first job to program or
    // verify an image whose load lost words or found no data shows the
    // load's data-loss warning again first. A programming job that put a
    // unit at stake goes into the production log, when there is one.
    void runDeviceCommand(const JobRequest& request);

    // The window fits the chip: session, views, configuration, commands,
    // label.
    void applyChip(const ChipRecord& chip) override;
    // Opens COM<n> and shows the link state; shows why on failure.
    bool openPort(int portNumber) override;
    // Applies an access level to the six administrative commands.
    void setAccessLevel(int level);

signals:
    // A device command passed the chip-type check; the job dialog takes it.
    void jobRequested(const JobRequest& request);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // StateHost
    void rejectedChip(std::string_view message) override;

    void createParts();
    void createWindows();
    QWidget* buildTitleRow(QWidget* parent);
    void buildStatusBar();
    void mirrorCommands();
    void showCurrentFile();
    // The image changed: its checksum in the status bar follows.
    void showChecksum();
    bool admitsJob(const JobRequest& request);
    // Runs the job in the job dialog, its unit logged as its steps end.
    void runJob(const JobRequest& request);
    // A programming of every area when Настройка names a batch (a counter
    // file or a floor's): the unit's number taken and stamped into the
    // image before the chip is touched. False, the operator told why, when
    // the job must not start; batch stays empty when units are not numbered.
    bool numberUnit(const JobRequest& request, std::unique_ptr<ProductionBatch>& batch,
                    std::optional<std::uint64_t>& serial);
    void showBatch(const ProductionBatch* batch);
    // After a detection: the chip of the current group the ID names, when
    // it is not the current one, chosen if the operator says so.
    void offerDetectedChip(const JobOutcome& outcome);
    void runFileCommand(void (ImageFileCommands::*command)());
    void followWindow(ToolWindow window, bool shown);
    void portLost(const QString& reason);
    // Opens the port again when it is not open; the next device command
    // calls it.
    void reopenPort();
    void openStationWindow(bool operatorMode);
    // While the station is open it holds the programmers and the records:
    // says so and returns true.
    bool stationHoldsDevices();
    // Asks for a password: true when it opens level 1 or more.
    bool levelOneGranted();

    std::unique_ptr<OperatorMessages> m_ownMessages;
    std::unique_ptr<FileDialogs> m_ownDialogs;
    OperatorMessages& m_messages;
    FileDialogs& m_dialogs;

    ShellState m_state;
    ChipStore m_store;
    IntelHexFile m_hexFile;
    LinkFlags m_flags;
    DevicePort m_port;
    QtEventPump m_pump;
    SteadyLinkClock m_clock;
    DeviceLink m_link;
    CalibrationBackupFile m_calibrationBackup;
    JobOptionsStore m_jobStore;
    // The production options the device commands run with: the store's at
    // start-up, the settings dialog's after its "Ok".
    JobOptions m_jobOptions;
    JobEnvironment m_jobs{m_state.session, m_state.settings, m_link, &m_calibrationBackup};
    CommandStates m_commands = CommandStates::initial();
    std::string m_currentFile;
    // The number the last numbered unit stamped into the image, so that the
    // next unit's number may take its place.
    struct StampedNumber {
        SerialStamp stamp;
        std::uint64_t number = 0;
    };
    std::optional<StampedNumber> m_lastStamp;
    // The batch's units so far; shown only while units are numbered.
    QLabel* m_batchPanel = nullptr;
    ImageFiles m_imageFiles{m_state.session, m_hexFile, m_messages};
    ImageFileCommands m_fileCommands{m_state.session, m_imageFiles, m_dialogs, m_messages, m_commands, m_currentFile};
    bool m_started = false;
    bool m_shownOnce = false;
    // The last file loaded held no data or words no area took, and no job
    // has used the image since (runDeviceCommand).
    bool m_imageInDoubt = false;
    // The operator closed the window while a job ran.
    bool m_closeAfterJob = false;

    std::unique_ptr<MainCommands> m_commandBar;
    ChipNameLabel* m_chipName = nullptr;
    AreaPanels* m_panels = nullptr;
    std::array<QLabel*, 4> m_statusPanels{};

    ChipSelectionDialog* m_chipSelection = nullptr;
    IdentifierWindow* m_identifierWindow = nullptr;
    SignatureWindow* m_signatureWindow = nullptr;
    DebugWindow* m_debugWindow = nullptr;
    ChipDatabaseEditor* m_chipEditor = nullptr;
    PasswordDialog* m_passwordDialog = nullptr;
    SettingsDialog* m_settingsDialog = nullptr;
    JobDialog* m_jobDialog = nullptr;
    ChannelTestDialog* m_channelTestDialog = nullptr;
    StationWindow* m_stationWindow = nullptr;
    std::function<std::optional<std::string>()> m_operatorModeEntry;
};
