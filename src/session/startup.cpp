#include "session/startup.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "chipdb/chipfacts.h"
#include "chipdb/chipstore.h"
#include "session/chipsession.h"
#include "text/cp1251.h"
#include "text/operatormessages.h"

namespace {
using Title = OperatorMessages::Title;

// Creates the file only if nothing is there, so a database that appeared
// or was unreadable is never truncated.
bool createEmptyFile(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (file == nullptr) return false;
    return std::fclose(file) == 0;
}
}  // namespace

StartupOutcome LoadChipDatabase(ChipStore& store, std::string_view startupDirectory, OperatorMessages& messages) {
    const std::string path = ChipStore::databasePath(startupDirectory);
    if (store.loadDatabase(path)) return StartupOutcome::kContinue;

    const std::string question = store.errorText() + '\r' +
                                 std::string("Возможно программа запущена первый раз и файл не существует."_w) +
                                 '\r' + std::string("Создать файл ?"_w) + '\r' +
                                 std::string("Внимание! Загрузка программы при отсутствии файла будет завершена."_w);
    if (!messages.confirm(Title::kMessage, question)) return StartupOutcome::kQuit;

    const std::filesystem::path fsPath = cp1251::toFsPath(path);
    std::error_code error;
    if (std::filesystem::exists(fsPath, error)) {
        messages.inform(Title::kError, std::string("Файл "_w) + path +
                                           std::string(" существует, но не может быть прочитан; он оставлен как есть."_w) +
                                           '\r' + std::string("Загрузка программы будет завершена."_w));
        return StartupOutcome::kQuit;
    }
    if (!createEmptyFile(fsPath)) {
        messages.inform(Title::kError, std::string("Невозможно создать файл: "_w) + path + "." + '\r' +
                                           std::string("Загрузка программы будет завершена."_w));
        return StartupOutcome::kQuit;
    }
    store.clearLists();
    return StartupOutcome::kContinue;
}

void LoadChipFacts(ChipSession& session, std::string_view startupDirectory, OperatorMessages& messages) {
    const std::filesystem::path path = chipFactsPath(cp1251::toFsPath(ChipStore::databasePath(startupDirectory)));
    ChipFactsTable table;
    const ChipDbError error = readChipFacts(platformFileSystem(), path, table);
    if (!error.ok()) {
        messages.inform(Title::kWarning,
                        std::string("Файл сведений о микросхемах не прочитан: "_w) + cp1251::fromUtf8Lossy(error.message) +
                            '\r' + std::string("Коды устройств и калибровочные слова не проверяются."_w));
    }
    session.setFactsTable(std::move(table));
}
