#pragma once
// The main window's file commands up to the image flows: open, save, save
// as and clear, with the filters, refusals and questions the operator sees,
// and their effect on the save commands and on the current image file name.

#include <string>
#include <string_view>
#include <vector>

#include "session/commandstates.h"
#include "session/filedialogs.h"

struct ChipRecord;
class ChipSession;
class ImageFiles;
class OperatorMessages;

// Format rules derived from the chip each time a file command starts.
struct ImageFileRules {
    // Some present area (the signature aside) ends above word 0xFFFF.
    bool needsInhx32 = false;
    // Not both a program and a data area: one area takes a BIN file.
    bool binAllowed = false;
    // BIN allowed and nothing else (identifier, configuration) to lose.
    bool binFirst = false;

    static ImageFileRules of(const ChipRecord& chip);
    std::vector<FileFilter> filters() const;
    std::string_view defaultExtension() const;
};

class ImageFileCommands {
public:
    // currentFile is the window's current image file name (its third status
    // panel); commands change it and the save commands' states.
    ImageFileCommands(ChipSession& session, ImageFiles& files, FileDialogs& dialogs, OperatorMessages& messages,
                      CommandStates& commands, std::string& currentFile);

    void Open();
    void Save();
    void SaveAs();
    void Clear();

    // Opening a file clears the areas first, so that the image is the file
    // alone; off, a file goes over what the areas hold (an EEPROM file onto
    // a program).
    void setClearBeforeOpen(bool clear) { m_clearBeforeOpen = clear; }
    // The areas hold words, not blank, that the current file did not set:
    // it was opened over words of other files. A save in HEX, which takes
    // every area, makes the file all of the image again.
    bool imageExceedsFile() const { return m_imageExceedsFile && !m_currentFile.empty(); }
    // The chip changed, and with it the areas: no current file.
    void forgetFile();

private:
    void refuseOpen(std::string_view text);
    // Every present area blank, the configuration words at their masks;
    // false after an unexpected failure of a model.
    bool clearAreas();
    bool saveByExtension(std::string_view path, bool warnBin);

    ChipSession& m_session;
    ImageFiles& m_files;
    FileDialogs& m_dialogs;
    OperatorMessages& m_messages;
    CommandStates& m_commands;
    std::string& m_currentFile;
    bool m_clearBeforeOpen = false;
    bool m_imageExceedsFile = false;
};
