#pragma once
// What a main window under test starts with, as an operator's first start
// gives it: a start-up folder holding a copy of the starter database, the
// current folder while this lives (the old one back after), and seams with
// scripted message boxes and file dialogs, the test's port map and
// production options. For widget tests only: it needs the windows.

#include <QDir>
#include <QFile>
#include <QString>

#include "app/mainwindow/mainwindow.h"
#include "scriptedseams.h"

class ScratchStart {
public:
    ScratchStart(const QString& folder, ComPortMap portMap, JobOptionsStore jobOptions)
        : m_oldCwd(QDir::currentPath()) {
        seams.messages = &messages;
        seams.fileDialogs = &dialogs;
        seams.portMap = std::move(portMap);
        seams.jobOptions = std::move(jobOptions);
        ready = QDir().mkpath(folder) &&
                QFile::copy(QStringLiteral(BRISEL_SOURCE_DIR "/data/DataChip.cfg"),
                            folder + QStringLiteral("/DataChip.cfg")) &&
                QDir::setCurrent(folder);
    }
    ~ScratchStart() { QDir::setCurrent(m_oldCwd); }
    ScratchStart(const ScratchStart&) = delete;
    ScratchStart& operator=(const ScratchStart&) = delete;

    // False when the folder could not be made or entered.
    bool ready = false;
    ScriptedMessages messages;
    ScriptedFileDialogs dialogs;
    MainWindow::Seams seams;

private:
    QString m_oldCwd;
};
