#include "session/imagefilecommands.h"

#include <filesystem>
#include <system_error>

#include "chipdb/chiprecord.h"
#include "config/configgrid.h"
#include "session/chipsession.h"
#include "session/imagefiles.h"
#include "text/cp1251.h"
#include "text/hextext.h"
#include "text/operatormessages.h"

namespace {
using Title = OperatorMessages::Title;

constexpr std::uint32_t kLastInhx8mWord = 0xFFFF;
// As many words as the state file keeps of the configuration area.
constexpr int kClearedConfigWords = 50;

bool endsAbove16Bits(std::uint32_t start, std::uint32_t size) {
    return static_cast<std::uint64_t>(start) + size - 1 > kLastInhx8mWord;
}

bool fileExists(std::string_view path) {
    std::error_code error;
    return std::filesystem::exists(cp1251::toFsPath(path), error);
}

// Only a file can hold an image: a named pipe would hold the window on its
// open until some other program wrote to it, a folder reads as nothing.
bool isFile(std::string_view path) {
    std::error_code error;
    return std::filesystem::is_regular_file(cp1251::toFsPath(path), error);
}

std::string refusal(std::string_view reason) { return std::string("В выполнении отказано."_w) + '\r' + std::string(reason); }
}  // namespace

ImageFileRules ImageFileRules::of(const ChipRecord& chip) {
    ImageFileRules rules;
    rules.needsInhx32 = (chip.hasProgArea() && endsAbove16Bits(chip.ProgStart, chip.ProgSize)) ||
                        (chip.hasDataArea() && endsAbove16Bits(chip.DataStart, chip.DataSize)) ||
                        (chip.hasIdArea() && endsAbove16Bits(chip.IdStart, chip.IdSize)) ||
                        (chip.hasCfgArea() && endsAbove16Bits(chip.CfgStart, chip.CfgSize));
    rules.binAllowed = !(chip.hasProgArea() && chip.hasDataArea());
    rules.binFirst = rules.binAllowed && !chip.hasIdArea() && !chip.hasCfgArea();
    return rules;
}

std::vector<FileFilter> ImageFileRules::filters() const {
    const FileFilter hex = needsInhx32 ? FileFilter{std::string("Формат INHX32 (*.hex)"_w), "*.hex"}
                                       : FileFilter{std::string("Формат INHX8M (*.hex)"_w), "*.hex"};
    const FileFilter bin{std::string("Формат BIN (*.bin)"_w), "*.bin"};
    if (!binAllowed) return {hex};
    if (binFirst) return {bin, hex};
    return {hex, bin};
}

std::string_view ImageFileRules::defaultExtension() const { return binFirst ? "bin" : "hex"; }

ImageFileCommands::ImageFileCommands(ChipSession& session, ImageFiles& files, FileDialogs& dialogs,
                                     OperatorMessages& messages, CommandStates& commands, std::string& currentFile)
    : m_session(session),
      m_files(files),
      m_dialogs(dialogs),
      m_messages(messages),
      m_commands(commands),
      m_currentFile(currentFile) {}

void ImageFileCommands::refuseOpen(std::string_view text) {
    m_messages.inform(Title::kMessage, text);
    m_commands.enable(Command::kSaveItem, false);
    m_commands.enable(Command::kSaveButton, false);
    m_commands.enable(Command::kSaveAsItem, true);
    m_currentFile.clear();
}

void ImageFileCommands::Open() {
    const ImageFileRules rules = ImageFileRules::of(m_session.chip());
    std::optional<std::string> chosen;
    try {
        chosen = m_dialogs.chooseOpenFile(rules.filters());
    } catch (const FileDialogError&) {
        refuseOpen("Непредвиденная ошибка"_w);
        return;
    }
    if (!chosen) return;
    const std::string& path = *chosen;
    if (!isFile(path)) {
        refuseOpen(refusal(std::string("Проверте существование файла: "_w) + path + "."));
        return;
    }
    const std::string extension = FileExtension(path);
    const bool hex = extension == "hex";
    if (!hex && !(extension == "bin" && rules.binAllowed)) {
        refuseOpen(refusal("Неправильно указано расширение файла."_w));
        return;
    }
    if (m_clearBeforeOpen && !clearAreas()) {
        m_messages.inform(Title::kError, "Непредвиденная ошибка."_w);
        return;
    }
    const ImageFileResult loaded = hex ? m_files.LoadHexImage(path) : m_files.LoadBinImage(path);
    if (!loaded.ok) return;
    m_imageExceedsFile = loaded.keptOtherWords;
    m_commands.enable(Command::kSaveItem);
    m_commands.enable(Command::kSaveAsItem);
    m_commands.enable(Command::kSaveButton);
    m_currentFile = path;
}

bool ImageFileCommands::saveByExtension(std::string_view path, bool warnBin) {
    const ImageFileRules rules = ImageFileRules::of(m_session.chip());
    const std::string extension = FileExtension(path);
    if (extension == "hex") {
        if (!m_files.SaveHexImage(path).ok) return false;
        m_imageExceedsFile = false;
        return true;
    }
    if (extension != "bin" || !rules.binAllowed) {
        m_messages.inform(Title::kMessage, refusal("Невозможно сохранить данные в указанном формате."_w));
        return false;
    }
    const ChipRecord& chip = m_session.chip();
    if (warnBin && (chip.hasCfgArea() || chip.hasIdArea())) {
        std::string first;
        if (chip.hasCfgArea() && chip.hasIdArea())
            first = "Данные полей \"Конфигурация\" и \"Идентификатор\""_w;
        else if (chip.hasCfgArea())
            first = "Данные поля \"Конфигурация\""_w;
        else
            first = "Данные поля \"Идентификатор\""_w;
        const std::string text = first + std::string(" не могут быть сохранены в файле формата BIN."_w) + '\r' +
                                 std::string("Для полного сохранения данных выберите другой формат файла."_w) +
                                 '\r' + std::string("Продолжить выполнение?"_w);
        if (!m_messages.confirm(Title::kWarning, text)) return false;
    }
    return m_files.SaveBinImage(path).ok;
}

void ImageFileCommands::Save() {
    if (m_currentFile.empty()) {
        SaveAs();
        return;
    }
    const std::string path = m_currentFile;
    saveByExtension(path, false);
}

void ImageFileCommands::SaveAs() {
    const ImageFileRules rules = ImageFileRules::of(m_session.chip());
    std::optional<std::string> chosen;
    try {
        chosen = m_dialogs.chooseSaveFile(rules.filters(), rules.defaultExtension());
    } catch (const FileDialogError&) {
        m_messages.inform(Title::kMessage, "Непредвиденная ошибка"_w);
        return;
    }
    if (!chosen) return;
    const std::string& path = *chosen;
    if (fileExists(path) &&
        !m_messages.confirm(Title::kMessage,
                            std::string("Файл: "_w) + path + std::string(" существует. Перезаписать?"_w)))
        return;
    if (saveByExtension(path, true)) m_currentFile = path;
}

bool ImageFileCommands::clearAreas() {
    bool ok = true;
    for (AreaImage* area : m_session.presentAreas())
        if (area != nullptr) ok = area->clearArea() && ok;
    if (ConfigGrid* cfg = m_session.presentConfig()) {
        bool done = false;
        bool outside = false;
        cfg->beginReading();
        const DataText masks = cfg->readMasks(kClearedConfigWords, done);
        ok = cfg->placeWords(masks, outside) && ok;
    }
    return ok;
}

void ImageFileCommands::Clear() {
    const bool ok = clearAreas();
    forgetFile();
    if (!ok) m_messages.inform(Title::kError, "Непредвиденная ошибка."_w);
}

void ImageFileCommands::forgetFile() {
    m_currentFile.clear();
    m_imageExceedsFile = false;
}
