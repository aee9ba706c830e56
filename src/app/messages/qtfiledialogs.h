#pragma once
// The file dialogs of the image commands. Like the dialogs the operators
// know, a dialog starts in the working directory and leaves it at the chosen
// file's folder, which the state file then keeps.

#include <QPointer>
#include <QWidget>

#include "session/filedialogs.h"

class QtFileDialogs : public FileDialogs {
public:
    explicit QtFileDialogs(QWidget* owner = nullptr) : m_owner(owner) {}

    std::optional<std::string> chooseOpenFile(const std::vector<FileFilter>& filters) override;
    std::optional<std::string> chooseSaveFile(const std::vector<FileFilter>& filters,
                                              std::string_view defaultExtension) override;

private:
    QPointer<QWidget> m_owner;
};
