// The promises of a record file: one owner across processes, links
// followed, a torn last line set aside, and a record that does not fit the
// disk cut off whole. A full disk is played by a file size limit
// (RLIMIT_FSIZE), which fails writes past it as a full disk does, in a
// child process so the limit goes with it; the room set aside before a
// record is tried on a real full disk by the production line's tests.

#include "files/recordfile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "scratchdir.h"

namespace {
TEST(RecordFileTest, ATornLastLineIsSetAsideAndTheNextRecordStartsOnItsOwnLine) {
    ScratchDir dir;
    const std::string path = dir.file("units.csv");
    const struct {
        const char* name;
        const char* before;
        const char* kept;
        const char* fragment;
    } cases[] = {
        {"whole", "a\r\nb\r\n", "a\r\nb\r\n", ""},
        {"torn", "a\r\nb,PIC16/PIC16F8", "a\r\n", "b,PIC16/PIC16F8"},
        {"torn after its CR", "a\r\nb\r", "a\r\n", "b\r"},
        {"no whole line", "head", "", "head"},
        {"empty", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir::write(path, c.before);
        std::filesystem::remove(path + ".torn");
        std::string error;
        std::optional<RecordFile> file = RecordFile::open(path, error);
        ASSERT_TRUE(file) << error;
        EXPECT_EQ(file->mendedFragment(), c.fragment);
        ASSERT_TRUE(file->append("c\r\n", error)) << error;
        EXPECT_EQ(ScratchDir::read(path), std::string(c.kept) + "c\r\n");
        EXPECT_EQ(ScratchDir::read(path + ".torn"), *c.fragment ? std::string(c.fragment) + "\n" : "");
    }
}

TEST(RecordFileTest, OneOwnerAtATimeNamedToTheOthers) {
    ScratchDir dir;
    const std::string path = dir.file("units.csv");
    std::filesystem::create_symlink("units.csv", dir.file("link.csv"));
    // Another process holds the file, opened by another name, until told.
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        std::string why;
        std::optional<RecordFile> held = RecordFile::open(dir.file("link.csv"), why);
        char byte = held && held->path() == path ? 'y' : 'n';
        (void)!::write(toParent[1], &byte, 1);
        (void)!::read(toChild[0], &byte, 1);
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(toParent[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
    std::string error;
    EXPECT_FALSE(RecordFile::open(path, error));
    EXPECT_EQ(error.find("is in use by process " + std::to_string(child)), 0u) << error;
    (void)!::write(toChild[1], &answer, 1);
    ::waitpid(child, nullptr, 0);
    for (const int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);

    // Once it has gone, the file is this process's; a second opener here is
    // refused too, for a second descriptor's close would drop the lock.
    std::optional<RecordFile> owner = RecordFile::open(path, error);
    ASSERT_TRUE(owner) << error;
    EXPECT_FALSE(RecordFile::open(dir.file("link.csv"), error));
    EXPECT_EQ(error, "is in use by this process already");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.csv")));
}

TEST(RecordFileTest, ARecordThatDoesNotFitIsCutOffWhole) {
    ScratchDir dir;
    const std::string path = dir.file("units.csv");
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        std::string error;
        std::optional<RecordFile> file = RecordFile::open(path, error);
        if (!file || !file->append("first\r\n", error)) ::_exit(1);
        const rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Half of it would fit: none of it may stay.
        const bool refused = !file->append(std::string(200, 'x') + "\r\n", error);
        ::_exit(refused && error.find("cannot be written") == 0 && file->append("second\r\n", error) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ScratchDir::read(path), "first\r\nsecond\r\n");
}
}  // namespace
