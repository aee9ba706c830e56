#pragma once
// The operator's file dialogs as the core sees them. Paths are Windows-1251
// texts; nullopt means the operator cancelled. A dialog that fails throws
// FileDialogError, which the commands report as an unexpected error.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct FileFilter {
    std::string label;    // "Формат INHX32 (*.hex)"
    std::string pattern;  // "*.hex"
};

class FileDialogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual std::optional<std::string> chooseOpenFile(const std::vector<FileFilter>& filters) = 0;
    // defaultExtension without the dot; added when the typed name has none.
    virtual std::optional<std::string> chooseSaveFile(const std::vector<FileFilter>& filters,
                                                      std::string_view defaultExtension) = 0;
};
