#pragma once
// Answers for the main window's message boxes and file dialogs, given by a
// test in advance; every box shown is kept so the test can read it.

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "session/filedialogs.h"
#include "text/cp1251.h"
#include "text/operatormessages.h"

class ScriptedMessages : public OperatorMessages {
public:
    struct Shown {
        Title title;
        std::string text;
    };

    void inform(Title title, std::string_view text) override { shown.push_back({title, std::string(text)}); }
    bool confirm(Title title, std::string_view text) override {
        shown.push_back({title, std::string(text)});
        if (answers.empty()) return false;
        const bool ok = answers.front();
        answers.pop_front();
        return ok;
    }

    std::deque<bool> answers;  // OK is true; Cancel when none is left
    std::vector<Shown> shown;
};

class ScriptedFileDialogs : public FileDialogs {
public:
    std::optional<std::string> chooseOpenFile(const std::vector<FileFilter>& filters) override {
        lastFilters = filters;
        return next();
    }
    std::optional<std::string> chooseSaveFile(const std::vector<FileFilter>& filters,
                                              std::string_view defaultExtension) override {
        lastFilters = filters;
        lastDefaultExtension = std::string(defaultExtension);
        return next();
    }

    std::deque<std::optional<std::string>> paths;  // Windows-1251; nullopt cancels
    std::vector<FileFilter> lastFilters;
    std::string lastDefaultExtension;

private:
    std::optional<std::string> next() {
        if (paths.empty()) return std::nullopt;
        std::optional<std::string> path = paths.front();
        paths.pop_front();
        // As the real dialogs do: the chosen file's folder becomes the
        // working directory.
        if (path) std::filesystem::current_path(cp1251::toFsPath(*path).parent_path());
        return path;
    }
};
