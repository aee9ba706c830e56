// The database file must be either its old content or its new content, whole,
// whatever step of a rewrite fails, and no scratch file may stay behind.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "chipdb/chipstore.h"
#include "chipdbtestfiles.h"
#include "failingfilesystem.h"
#include "files/filesystem.h"
#include "text/cp1251.h"

namespace {

using chipdbtest::FailingFileSystem;
using chipdbtest::makeChip;
using chipdbtest::makeChips;
using chipdbtest::readFile;
using chipdbtest::recordBytes;
using chipdbtest::Step;
using chipdbtest::stepName;
using chipdbtest::writeFile;

// Runs 3 operations against 6 failing steps, 18 runs in all, each with its own folder, file system
// and store, so a failure cannot carry over into the next run.
TEST(ScratchFailureTest, EveryFailingStepLeavesTheDatabaseWholeAndNoScratch) {
    struct Operation {
        const char* name;
        int writesFirst;  // writes that succeed before the failing one: some data is already out
        std::function<bool(ChipStore&)> run;
        // These lists still show the edit made before the failure. A reload would bring B[z] back,
        // so its absence shows that a failed rewrite leaves the lists alone, and N must not be
        // listed either.
        std::string listsAfter;  // not reloaded from the file after a failure
    };
    const Operation operations[] = {
        {"add", 2,
         [](ChipStore& db) {
             db.deleteChip("B", "z");
             // Both kFalse and kAbort count as failure here; the error code checked below tells a
             // file error from a plain refusal, which leaves the code at 0.
             return db.addChip(makeChip("N", "new")) == ChipStore::Outcome::kTrue;
         },
         "A[x,y]"},
        {"modify", 1,
         [](ChipStore& db) {
             db.deleteChip("B", "z");
             return db.modifyChip("A", "y", makeChip("B", "y", 77)) == ChipStore::Outcome::kTrue;
         },
         "A[x,y]"},
        // The save copies all records in one go.
        {"save", 0,
         [](ChipStore& db) {
             db.moveGroupDown("A");
             return db.saveDatabase();
         },
         "B[z] A[x,y]"},
    };
    const Step steps[] = {Step::kCreate, Step::kWrite, Step::kFlush, Step::kSync, Step::kClose, Step::kReplace};
    const std::vector<chipdbtest::Pair> pairs = {{"A", "x"}, {"A", "y"}, {"B", "z"}};
    const std::string original = recordBytes(makeChips(pairs));

    for (const auto& op : operations) {
        for (Step step : steps) {
            SCOPED_TRACE(std::string(op.name) + " failing at " + stepName(step));
            chipdbtest::TempFolder dir;
            writeFile(dir / "DataChip.cfg", original);
            FailingFileSystem fs;
            ChipStore db(fs);
            ASSERT_TRUE(db.loadDatabase((dir / "DataChip.cfg").string()));
            // The fault is armed after the load, so only the rewrite meets it. The write count
            // lets some output reach the scratch file first, so that a half-written one has to be
            // cleaned up.
            fs.failAt = step;
            fs.writesBeforeFailure = op.writesFirst;
            EXPECT_FALSE(op.run(db));
            EXPECT_EQ(chipdbtest::listing(db), op.listsAfter);
            EXPECT_EQ(readFile(dir / "DataChip.cfg"), original);
            EXPECT_FALSE(std::filesystem::exists(dir / "temp.ini"));
            EXPECT_EQ(db.errorCode(), ChipStore::kFileError);
            // Only a failed creation has a text of its own, which names temp.ini without its
            // folder. The other five steps share the general disk error.
            EXPECT_EQ(db.errorText(), step == Step::kCreate
                                          ? std::string("TIniBrisel. Невозможно создать файл: temp.ini"_w)
                                          : std::string("TIniBrisel. Ошибка при работе с диском"_w));
        }
    }
}

// Syncing before the replacement matters because a rename may otherwise reach the disk before the
// data, and a power loss would then leave an incomplete database under the real name.
TEST(ScratchFailureTest, ScratchIsOnDiskBeforeItTakesTheDatabasesPlace) {
    chipdbtest::TempFolder dir;
    writeFile(dir / "DataChip.cfg", recordBytes(makeChips({{"A", "x"}})));
    FailingFileSystem fs;
    ChipStore db(fs);
    ASSERT_TRUE(db.loadDatabase((dir / "DataChip.cfg").string()));
    ASSERT_EQ(db.addChip(makeChip("B", "y")), ChipStore::Outcome::kTrue);
    // The last four logged steps are compared in order, whatever number of writes came before
    // them. The first logged step is the creation, so the load itself logs nothing.
    std::vector<Step> tail(fs.steps.end() - 4, fs.steps.end());
    EXPECT_EQ(tail, (std::vector<Step>{Step::kFlush, Step::kSync, Step::kClose, Step::kReplace}));
    EXPECT_EQ(fs.steps.front(), Step::kCreate);
    EXPECT_EQ(readFile(dir / "DataChip.cfg"), recordBytes({makeChip("A", "x", 1), makeChip("B", "y")}));
    EXPECT_FALSE(std::filesystem::exists(dir / "temp.ini"));
}

}  // namespace
