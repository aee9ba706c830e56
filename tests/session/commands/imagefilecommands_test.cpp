#include "session/imagefilecommands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "chipdb/chiprecord.h"
#include "config/configgrid.h"
#include "image/areaimage.h"
#include "image/intelhexfile.h"
#include "scriptedseams.h"
#include "session/chipsession.h"
#include "session/imagefiles.h"
#include "testchip.h"
#include "text/cp1251.h"

namespace fs = std::filesystem;

namespace {
struct Fixture {
    ChipSession session;
    AreaImage& prog = session.area(ChipSession::kProg);
    ConfigGrid& cfg = session.config();
    IntelHexFile codec;
    ScriptedMessages messages;
    ScriptedFileDialogs dialogs;
    CommandStates commands = CommandStates::initial();
    std::string currentFile;
    fs::path dir;

    Fixture(std::uint32_t progSize, std::uint32_t dataSize, std::uint8_t idSize, std::uint8_t cfgSize) {
        ChipRecord chip = midRangeChip(progSize, dataSize);
        chip.IdSize = idSize;
        chip.CfgSize = cfgSize;
        EXPECT_TRUE(session.applyChip(chip).empty());
        dir = fs::temp_directory_path() / ("brisel_filecommands_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Fixture() { fs::remove_all(dir); }

    std::string path(const char* name) const { return (dir / name).string(); }

    template <class Command>
    void run(Command command) {
        ImageFiles files(session, codec, messages);
        ImageFileCommands commandsUnit(session, files, dialogs, messages, commands, currentFile);
        (commandsUnit.*command)();
    }
};

std::vector<std::string> labels(const std::vector<FileFilter>& filters) {
    std::vector<std::string> out;
    for (const FileFilter& f : filters) out.push_back(cp1251::toUtf8(f.label));
    return out;
}
}  // namespace

TEST(ImageFileRules, FiltersFollowTheChipsAreas) {
    struct Case {
        const char* name;
        std::uint32_t prog, data;
        std::uint8_t id, cfg;
        std::uint32_t progStart;
        std::vector<std::string> filters;
        const char* extension;
    };
    const Case cases[] = {
        {"program and data: HEX only", 0x2000, 256, 0, 1, 0, {"Формат INHX8M (*.hex)"}, "hex"},
        {"program only: BIN first", 0x800, 0, 0, 0, 0, {"Формат BIN (*.bin)", "Формат INHX8M (*.hex)"}, "bin"},
        {"program and configuration: BIN second", 0x800, 0, 0, 1, 0, {"Формат INHX8M (*.hex)", "Формат BIN (*.bin)"}, "hex"},
        {"last word above FFFF: INHX32", 0x8000, 0, 0, 0, 0x8001, {"Формат BIN (*.bin)", "Формат INHX32 (*.hex)"}, "bin"},
        {"0x2000 words at 0: INHX8M", 0x2000, 0, 4, 0, 0, {"Формат INHX8M (*.hex)", "Формат BIN (*.bin)"}, "hex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipRecord chip;
        chip.ProgStart = c.progStart;
        chip.ProgSize = c.prog;
        chip.DataSize = c.data;
        chip.IdSize = c.id;
        chip.CfgSize = c.cfg;
        const ImageFileRules rules = ImageFileRules::of(chip);
        EXPECT_EQ(labels(rules.filters()), c.filters);
        EXPECT_EQ(rules.defaultExtension(), c.extension);
    }
}

TEST(ImageFileCommands, OpenRefusesMissingFilesAndWrongExtensions) {
    Fixture f(0x800, 64, 0, 0);
    const std::string bin = f.path("image.bin");
    std::ofstream(bin) << "x";
    const std::string missing = f.path("missing.hex");
    // A named pipe would hold the window on its open; a folder holds no image.
    const std::string pipe = f.path("pipe.hex");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = f.path("folder.hex");
    fs::create_directory(folder);
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {missing, "В выполнении отказано.\rПроверте существование файла: " + missing + "."},
        {pipe, "В выполнении отказано.\rПроверте существование файла: " + pipe + "."},
        {folder, "В выполнении отказано.\rПроверте существование файла: " + folder + "."},
        // Program and data areas: BIN is not offered, even typed by hand.
        {bin, "В выполнении отказано.\rНеправильно указано расширение файла."},
    };
    for (const Case& c : cases) {
        f.commands.enable(Command::kSaveItem);
        f.currentFile = "old.hex";
        f.messages.shown.clear();
        f.dialogs.paths = {c.path};
        f.run(&ImageFileCommands::Open);
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_EQ(cp1251::toUtf8(f.messages.shown[0].text), c.message);
        EXPECT_FALSE(f.commands[Command::kSaveItem].enabled);
        EXPECT_TRUE(f.commands[Command::kSaveAsItem].enabled);
        EXPECT_TRUE(f.currentFile.empty());
    }
}

TEST(ImageFileCommands, UpperCaseHexOpensAndEnablesSaving) {
    Fixture f(0x800, 0, 0, 0);
    const std::string hex = f.path("IMAGE.HEX");
    std::ofstream(hex) << ":0400000001020304F2\n:00000001FF\n";
    f.dialogs.paths = {hex};
    f.run(&ImageFileCommands::Open);
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(f.currentFile, hex);
    EXPECT_TRUE(f.commands[Command::kSaveItem].enabled);
    EXPECT_TRUE(f.commands[Command::kSaveButton].enabled);
    EXPECT_EQ(f.prog.image().data()[0], 0x0201);
}

TEST(ImageFileCommands, SaveAsAsksBeforeOverwritingAndWarnsAboutBin) {
    Fixture f(0x800, 0, 4, 1);
    const std::string bin = f.path("out.bin");
    // Cancel on the BIN warning writes nothing.
    f.dialogs.paths = {bin};
    f.messages.answers = {false};
    f.run(&ImageFileCommands::SaveAs);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].title, OperatorMessages::Title::kWarning);
    EXPECT_EQ(cp1251::toUtf8(f.messages.shown[0].text),
              "Данные полей \"Конфигурация\" и \"Идентификатор\" не могут быть сохранены в файле формата BIN.\r"
              "Для полного сохранения данных выберите другой формат файла.\rПродолжить выполнение?");
    EXPECT_FALSE(fs::exists(bin));
    EXPECT_TRUE(f.currentFile.empty());

    // OK writes it; a second save as over it asks first, and Cancel keeps it.
    f.messages = ScriptedMessages();
    f.dialogs.paths = {bin};
    f.messages.answers = {true};
    f.run(&ImageFileCommands::SaveAs);
    EXPECT_EQ(fs::file_size(bin), 0x800u * 2);
    EXPECT_EQ(f.currentFile, bin);

    f.messages = ScriptedMessages();
    f.dialogs.paths = {bin};
    f.messages.answers = {false};
    f.run(&ImageFileCommands::SaveAs);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(cp1251::toUtf8(f.messages.shown[0].text), "Файл: " + bin + " существует. Перезаписать?");
}

TEST(ImageFileCommands, SaveWithoutAFileNameAsksForOneAndClearForgetsIt) {
    Fixture f(0x800, 0, 0, 1);
    bool outside = false;
    f.cfg.placeWords("0020070000", outside);
    f.run(&ImageFileCommands::Clear);
    EXPECT_EQ(f.cfg.word(0), 0x3FFF);
    EXPECT_TRUE(f.currentFile.empty());
    f.dialogs.paths = {std::nullopt};
    f.run(&ImageFileCommands::Save);
    EXPECT_EQ(f.dialogs.lastDefaultExtension, "hex");
}

// A file opened over words of another file is less than the image, which
// the window marks, until a HEX save makes the file the whole image; with
// the areas cleared first, a file is the image alone.
TEST(ImageFileCommands, AFileOpenedOverOtherWordsIsMarkedUnlessTheAreasAreClearedFirst) {
    Fixture f(0x800, 0, 0, 0);
    ImageFiles files(f.session, f.codec, f.messages);
    ImageFileCommands commands(f.session, files, f.dialogs, f.messages, f.commands, f.currentFile);
    const std::string low = f.path("low.hex");    // words 0 and 1
    const std::string high = f.path("high.hex");  // words 8 and 9
    std::ofstream(low) << ":0400000001020304F2\n:00000001FF\n";
    std::ofstream(high) << ":0400100005060708D2\n:00000001FF\n";
    const auto open = [&](const std::string& path) {
        f.dialogs.paths = {path};
        commands.Open();
        return commands.imageExceedsFile();
    };
    EXPECT_FALSE(open(low));
    EXPECT_FALSE(open(low)) << "the same file again sets every word it finds";
    EXPECT_TRUE(open(high));
    EXPECT_TRUE(open(low));
    commands.Clear();
    EXPECT_FALSE(commands.imageExceedsFile());
    EXPECT_FALSE(open(high));
    EXPECT_TRUE(open(low));
    f.dialogs.paths = {f.path("both.hex")};
    commands.SaveAs();
    EXPECT_EQ(f.currentFile, f.path("both.hex"));
    EXPECT_FALSE(commands.imageExceedsFile());

    commands.setClearBeforeOpen(true);
    EXPECT_FALSE(open(high));
    EXPECT_EQ(f.prog.image().data()[0], 0x3FFF);
    EXPECT_EQ(f.prog.image().data()[8], 0x0605);
    EXPECT_TRUE(f.messages.shown.empty());
}
