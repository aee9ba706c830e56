// A save replaces the operator's file only once the new one is complete and
// on the disk: killed half-way, failing half-way or failing at the last
// step, the old file stays whole and no scratch file is left behind by a
// save that could still clean up.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "chipdb/chipdbconvert.h"
#include "files/filesystem.h"
#include "image/intelhexfile.h"
#include "scratchdir.h"
#include "session/chipsession.h"
#include "session/imagefiles.h"
#include "text/cp1251.h"
#include "text/operatormessages.h"

namespace {

const std::string kRepo = std::string(BRISEL_TEST_DATA_DIR) + "/../../..";

class CountingMessages final : public OperatorMessages {
public:
    int errors = 0;
    std::string lastText;
    void inform(Title title, std::string_view text) override {
        if (title == Title::kError) ++errors;
        lastText = text;
    }
    bool confirm(Title, std::string_view) override { return true; }
};

// The program area of 2000h words of the PIC16F877A alone, so that a BIN
// save has one area to write.
ChipRecord bigChip() {
    std::vector<ChipRecord> records;
    EXPECT_TRUE(readChipRecords(platformFileSystem(), kRepo + "/data/DataChip.cfg", records).ok());
    for (ChipRecord r : records)
        if (r.ChipName == "PIC16F877A") {
            r.DataSize = 0;
            return r;
        }
    ADD_FAILURE() << "no PIC16F877A in the starter database";
    return {};
}

struct Saver {
    ChipSession session;
    AreaImage& prog = session.area(ChipSession::kProg);
    IntelHexFile codec;
    CountingMessages messages;
    ImageFiles files{session, codec, messages};

    Saver() {
        EXPECT_TRUE(session.applyChip(bigChip()).empty());
        std::string shown;
        for (int k = 0; k < 0x2000; k += 7) EXPECT_TRUE(prog.editWord(k, "1234", shown));
    }
    bool save(bool hex, const std::string& path) { return (hex ? files.SaveHexImage(path) : files.SaveBinImage(path)).ok; }
};

int entriesIn(const std::string& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

const std::string kOldImage = ":020000000100FD\r\n:00000001FF\r\n";

struct KillCase {
    const char* name;
    bool hex;
    bool signalIgnored;  // the write fails instead of the process dying
};

class SaveKilled : public testing::TestWithParam<KillCase> {};

// The child may write files of half the new image's size: the system kills
// it (SIGXFSZ) in the middle of the write, or, with the signal ignored, the
// write fails and the save reports it.
TEST_P(SaveKilled, OldFileStaysWhole) {
    const KillCase& c = GetParam();
    ScratchDir dir;
    const std::string target = dir.file("image.bin");
    const std::string full = dir.file("full");
    {
        Saver reference;
        ASSERT_TRUE(reference.save(c.hex, full));
    }
    const auto newSize = std::filesystem::file_size(full);
    std::filesystem::remove(full);
    ScratchDir::write(target, kOldImage);

    Saver saver;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (c.signalIgnored) std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{newSize / 2, newSize / 2};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool saved = saver.save(c.hex, target);
        _exit(saved ? 10 : saver.messages.errors == 1 ? 20 : 30);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.signalIgnored) {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 20) << "the save must fail with one error box";
        EXPECT_EQ(entriesIn(dir.file("")), 1) << "the scratch file must be gone";
    } else {
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        // Killed, it could not clean up; the half-written file is the
        // scratch file, never the operator's.
        EXPECT_EQ(std::filesystem::file_size(target + ".new"), newSize / 2);
    }
    EXPECT_EQ(ScratchDir::read(target), kOldImage);

    // The next save goes through and leaves no scratch of its own.
    ASSERT_TRUE(saver.save(c.hex, target));
    EXPECT_EQ(std::filesystem::file_size(target), newSize);
    EXPECT_EQ(entriesIn(dir.file("")), c.signalIgnored ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(ImageFiles, SaveKilled,
                         testing::Values(KillCase{"HexKilled", true, false}, KillCase{"HexWriteFails", true, true},
                                         KillCase{"BinKilled", false, false}, KillCase{"BinWriteFails", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The platform's file system with one step of the commit made to fail.
class FailingCommit final : public FileSystem {
public:
    bool failSync = false;
    bool failReplace = false;

    std::unique_ptr<File> openRead(const std::filesystem::path& path) override {
        if (!failSync) return platformFileSystem().openRead(path);
        struct NoSync final : File {
            std::ptrdiff_t read(std::span<std::uint8_t>) override { return 0; }
            std::int64_t size() override { return 0; }
            std::ptrdiff_t readAt(std::uint64_t, std::span<std::uint8_t>) override { return 0; }
            bool write(std::span<const std::uint8_t>) override { return false; }
            bool flush() override { return true; }
            bool sync() override { return false; }
            bool close() override { return true; }
        };
        return std::make_unique<NoSync>();
    }
    std::unique_ptr<File> create(const std::filesystem::path& path) override {
        return platformFileSystem().create(path);
    }
    bool replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return !failReplace && platformFileSystem().replace(from, to);
    }
    bool remove(const std::filesystem::path& path) override { return platformFileSystem().remove(path); }
};

TEST(ImageFilesSave, AFailingSyncOrRenameKeepsTheOldFileAndTheRedMarks) {
    for (bool hex : {true, false}) {
        for (bool sync : {true, false}) {
            SCOPED_TRACE(std::string(hex ? "HEX" : "BIN") + (sync ? ", sync fails" : ", rename fails"));
            ScratchDir dir;
            const std::string target = dir.file("image");
            ScratchDir::write(target, kOldImage);
            FailingCommit fileSystem;
            (sync ? fileSystem.failSync : fileSystem.failReplace) = true;
            Saver saver;
            saver.files.setFileSystem(fileSystem);
            EXPECT_FALSE(saver.save(hex, target));
            EXPECT_EQ(saver.messages.errors, 1);
            EXPECT_EQ(saver.messages.lastText, std::string("Невозможно сохранить файл: "_w) + target + ".");
            EXPECT_EQ(ScratchDir::read(target), kOldImage);
            EXPECT_EQ(entriesIn(dir.file("")), 1);
            // The words never reached the file, so they are still marked.
            EXPECT_NE(saver.prog.image().data()[0], saver.prog.reference().data()[0]);
        }
    }
}

TEST(ImageFilesSave, MessagesNameTheOperatorsFileNotTheScratch) {
    ScratchDir dir;
    const std::string target = dir.file("no-such-folder/image.hex");
    Saver saver;
    EXPECT_FALSE(saver.files.SaveHexImage(target).ok);
    EXPECT_EQ(saver.messages.lastText, std::string("TWorkHexFile. Невозможно создать файл: "_w) + target + ".");
    EXPECT_FALSE(saver.files.SaveBinImage(target).ok);
    EXPECT_NE(saver.messages.lastText.find(target), std::string::npos);
    EXPECT_EQ(saver.messages.lastText.find(".new"), std::string::npos);
}

TEST(ImageFilesSave, ALinkStaysALinkAndTheFileKeepsItsPermissions) {
    ScratchDir dir;
    const std::string real = dir.file("real.hex");
    const std::string link = dir.file("link.hex");
    ScratchDir::write(real, kOldImage);
    ::chmod(real.c_str(), 0640);
    std::filesystem::create_symlink(real, link);
    Saver saver;
    ASSERT_TRUE(saver.save(true, link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(ScratchDir::read(real), kOldImage);
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(entriesIn(dir.file("")), 2);
}

// A save onto a link that dangles makes the file the link names, in the
// link's target folder, as a save onto a link replaces the file it leads
// to; the link stays, also through a chain of links.
TEST(ImageFilesSave, ALinkThatDanglesGetsTheFileItNames) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("real"));
    const std::string made = dir.file("real/made.hex");
    std::filesystem::create_symlink("real/made.hex", dir.file("link.hex"));
    std::filesystem::create_symlink(dir.file("link.hex"), dir.file("chain.hex"));
    for (const char* link : {"link.hex", "chain.hex"}) {
        SCOPED_TRACE(link);
        std::filesystem::remove(made);
        Saver saver;
        ASSERT_TRUE(saver.save(true, dir.file(link)));
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file(link)));
        EXPECT_NE(ScratchDir::read(made).find(":00000001FF"), std::string::npos);
        EXPECT_EQ(entriesIn(dir.file("real")), 1);
        EXPECT_EQ(entriesIn(dir.file("")), 3);
    }
}

// Fails the rename into the operator's file, or into any file of one folder.
class RefusingFolder final : public FileSystem {
public:
    std::filesystem::path refusedFile;
    std::filesystem::path refusedFolder;

    std::unique_ptr<File> openRead(const std::filesystem::path& path) override {
        return platformFileSystem().openRead(path);
    }
    std::unique_ptr<File> create(const std::filesystem::path& path) override {
        return platformFileSystem().create(path);
    }
    bool replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (to == refusedFile || to.parent_path() == refusedFolder) return false;
        return platformFileSystem().replace(from, to);
    }
    bool remove(const std::filesystem::path& path) override { return platformFileSystem().remove(path); }
};

// A front end that loses the image once the save fails (the command line
// after reading a chip) has it kept in a file of its own: beside the
// operator's file when that folder takes one, else in the temporary
// folder. The operator's file stays as it was either way.
TEST(ImageFilesSave, AFailedSaveKeepsTheImageElsewhere) {
    const struct {
        const char* name;
        bool hex;
        bool wholeFolder;  // the folder refuses every file, not just the target
    } cases[] = {{"hex beside", true, false}, {"hex in the temporary folder", true, true},
                 {"bin beside", false, false}, {"bin in the temporary folder", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string extension = c.hex ? ".hex" : ".bin";
        const std::string target = dir.file("image" + extension);
        ScratchDir::write(target, kOldImage);
        RefusingFolder fileSystem;
        (c.wholeFolder ? fileSystem.refusedFolder : fileSystem.refusedFile) =
            c.wholeFolder ? std::filesystem::path(dir.file("")).parent_path() : std::filesystem::path(target);
        Saver saver;
        saver.files.setFileSystem(fileSystem);
        std::string kept;
        EXPECT_FALSE(saver.files.SaveImageOrKeep(target, c.hex, kept).ok);
        EXPECT_EQ(ScratchDir::read(target), kOldImage);
        const std::filesystem::path expected =
            (c.wholeFolder ? std::filesystem::temp_directory_path() : std::filesystem::path(dir.file(""))) /
            ("image.unsaved" + extension);
        EXPECT_EQ(cp1251::toFsPath(kept), expected);

        // What was kept loads back as the image that could not be saved.
        Saver loaded;
        ASSERT_TRUE(loaded.prog.clearArea());
        EXPECT_TRUE((c.hex ? loaded.files.LoadHexImage(kept) : loaded.files.LoadBinImage(kept)).ok);
        EXPECT_EQ(std::vector<std::uint16_t>(loaded.prog.image().data(), loaded.prog.image().data() + 0x2000),
                  std::vector<std::uint16_t>(saver.prog.image().data(), saver.prog.image().data() + 0x2000));
        std::filesystem::remove(expected);
    }
}

TEST(ImageFilesSave, ASaveThatWorksKeepsNothingAndAFailureEverywhereSaysSo) {
    ScratchDir dir;
    Saver saver;
    std::string kept = "stale";
    EXPECT_TRUE(saver.files.SaveImageOrKeep(dir.file("image.hex"), true, kept).ok);
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(entriesIn(dir.file("")), 1);

    FailingCommit nothingRenames;
    nothingRenames.failReplace = true;
    saver.files.setFileSystem(nothingRenames);
    EXPECT_FALSE(saver.files.SaveImageOrKeep(dir.file("image.hex"), true, kept).ok);
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(entriesIn(dir.file("")), 1);
}

// The free space a save needs is known before the image exists: no file a
// save writes for a chip of the starter library is larger than the bound,
// and the bound is no wild guess either.
TEST(ImageFilesSave, TheSizeBoundHoldsForEveryStarterChip) {
    std::vector<ChipRecord> records;
    ASSERT_TRUE(readChipRecords(platformFileSystem(), kRepo + "/data/DataChip.cfg", records).ok());
    ScratchDir dir;
    for (const ChipRecord& chip : records) {
        if (chip.isService()) continue;
        SCOPED_TRACE(chip.ChipName);
        ChipSession session;
        ASSERT_TRUE(session.applyChip(chip).empty());
        IntelHexFile codec;
        CountingMessages messages;
        ImageFiles files(session, codec, messages);
        for (const bool hex : {true, false}) {
            if (!hex && chip.hasProgArea() && chip.hasDataArea()) continue;
            const std::string path = dir.file(hex ? "image.hex" : "image.bin");
            ASSERT_TRUE(hex ? files.SaveHexImage(path).ok : files.SaveBinImage(path).ok);
            const std::uint64_t size = std::filesystem::file_size(path);
            const std::uint64_t bound = ImageFiles::savedSizeBound(chip, hex);
            EXPECT_LE(size, bound) << (hex ? "HEX" : "BIN");
            EXPECT_LE(bound, size + size / 20 + 512) << (hex ? "HEX" : "BIN");
        }
    }
}
}  // namespace
