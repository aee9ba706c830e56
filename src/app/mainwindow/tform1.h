#pragma once
// The main window. It builds the menu, the tool bar, the area views and the
// configuration panel, owns the program-wide parts (chip database store,
// serial port, link, current chip and operator settings) and wires each
// command to the core unit that does the work. The rules themselves (which
// command is enabled, what a file command does, what the state file holds)
// live in the core's session layer.

#include <QMainWindow>
#include <array>
#include <memory>
#include <string>

#include "chipdb/tinibrisel.h"
#include "image/tworkhexfile.h"
#include "link/devicelink.h"
#include "link/linkflags.h"
#include "link/steadylinkclock.h"
#include "ops/jobrequest.h"
#include "qt/comportmap.h"
#include "qt/qteventpump.h"
#include "qt/tcomport.h"
#include "session/chipimage.h"
#include "session/commandstates.h"
#include "session/statekeeper.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QTabBar;
class QToolBar;
class QWidget;
class TMyHexGrid;
class TGridConfigPic;
class TFmSelectChip;
class TFmInd;
class TFmSign;
class TFmOtladka;
class TFmEditChip;
class TFmDop;
class TFmCfgSoft;
class TFmActionChip;
class TFmActionTest;
struct JobEnvironment;
class OperatorMessages;
class FileDialogs;
class ImageFiles;
class ImageFileCommands;

class TForm1 : public QMainWindow, private StateHost {
    Q_OBJECT
public:
    // Where the window meets the operator and the outside world; tests hand
    // in their own answers. Null members get the real Qt implementations.
    struct Seams {
        OperatorMessages* messages = nullptr;
        FileDialogs* fileDialogs = nullptr;
        ComPortMap portMap = ComPortMap();
    };

    explicit TForm1(QWidget* parent = nullptr);
    explicit TForm1(Seams seams, QWidget* parent = nullptr);
    ~TForm1() override;

    // False when start-up ended the program (no database and the operator
    // declined, or the file could not be made); main then quits at once.
    bool started() const { return m_started; }

    // Program-wide state.
    ShellState& state() { return m_state; }
    const ChipRecord& CurrentChip() const { return m_state.CurrentChip; }
    TIniBrisel& IniBrisel1() { return m_store; }
    ChipImage chipImage();
    LinkFlags& linkFlags() { return m_flags; }
    DeviceLink& link() { return m_link; }
    TComPort& ComPort1() { return m_port; }
    QtEventPump& eventPump() { return m_pump; }
    const std::string& currentImageFile() const { return m_currentFile; }
    const CommandStates& commandStates() const { return m_commands; }

    // Commands, as the operator gives them; the handlers keep the names of
    // the items they serve.
    void N2Click();   // open
    void N3Click();   // save
    void N22Click();  // save as
    void N12Click();  // chip selection
    void N25Click();  // clear
    void N16Click();  // identifier window
    void N15Click();  // signature window
    void N17Click();  // debug window
    void Gf1Click();  // password
    void N8Click();   // settings
    void N10Click();  // chip database editor
    void N19Click();  // device test
    void runDeviceCommand(const JobRequest& request);

    // The window fits the chip: views, configuration, commands, label.
    void ApplyChip(const ChipRecord& chip);
    // Opens COM<n> and shows the link state; shows why on failure.
    bool OpenPort(int portNumber);
    // Applies an access level to the six administrative commands.
    void setAccessLevel(int level);

    // Widgets, named as the operator's documentation names them.
    QLabel* Label1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QWidget* Panel4 = nullptr;
    QWidget* Panel5 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QTabBar* TabControl1 = nullptr;
    TMyHexGrid* MyHexGrid_P = nullptr;
    TMyHexGrid* MyHexGrid_D = nullptr;
    TGridConfigPic* GridConfigPic = nullptr;
    std::array<QLabel*, 3> StatusPanels{};
    QMenu* NProg = nullptr;
    QMenu* DopFun = nullptr;
    QAction* N24 = nullptr;  // exit
    QAction* N12 = nullptr;  // chip selection
    QAction* N8 = nullptr;   // settings
    QAction* Gf1 = nullptr;  // password
    QAction* ToolButton5 = nullptr;
    QAction* ToolButton16 = nullptr;

    // The menu item or tool button of a chip- or level-dependent command.
    QAction* action(Command command) const { return m_actions[static_cast<std::size_t>(command)]; }

    TFmSelectChip* FmSelectChip = nullptr;
    TFmInd* FmInd = nullptr;
    TFmSign* FmSign = nullptr;
    TFmOtladka* FmOtladka = nullptr;
    TFmEditChip* FmEditChip = nullptr;
    TFmDop* FmDop = nullptr;
    TFmCfgSoft* FmCfgSoft = nullptr;
    TFmActionChip* FmActionChip = nullptr;
    // Made on first use, as the device test is rarely needed.
    TFmActionTest* FmActionTest = nullptr;

signals:
    // A device command passed the chip-type check; the job runner takes it.
    void jobRequested(const JobRequest& request);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // StateHost
    void applyChip(const ChipRecord& chip) override { ApplyChip(chip); }
    ConfigGrid& configGrid() override;
    bool openPort(int portNumber) override { return OpenPort(portNumber); }
    void rejectedChip(std::string_view message) override;

    void FormCreate();
    void createWindows();
    void buildMenu();
    void buildToolBar(QWidget* row);
    void buildPanels(QWidget* central);
    void buildStatusBar();
    QAction* commandAction(Command command, const char* utf8Caption);
    void mirrorCommands();
    void showCurrentFile();
    void layOutForWidth();
    bool ChipTypeCheck(bool upgrade);
    ImageFiles imageFiles();
    void runFileCommand(void (ImageFileCommands::*command)());

    Seams m_seams;
    std::unique_ptr<OperatorMessages> m_ownMessages;
    std::unique_ptr<FileDialogs> m_ownDialogs;
    OperatorMessages* m_messages = nullptr;
    FileDialogs* m_dialogs = nullptr;

    ShellState m_state;
    TIniBrisel m_store;
    TWorkHexFile m_hexFile;
    LinkFlags m_flags;
    TComPort m_port;
    QtEventPump m_pump;
    SteadyLinkClock m_clock;
    DeviceLink m_link;
    // What the jobs work on; made once the area windows exist.
    std::unique_ptr<JobEnvironment> m_jobs;

    CommandStates m_commands = CommandStates::initial();
    std::array<QAction*, kCommandCount> m_actions{};
    std::string m_currentFile;
    bool m_started = false;
    bool m_shownOnce = false;
};
