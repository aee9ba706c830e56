// The database file must be either its old content or its new content, whole,
// whatever step of a rewrite fails, and no scratch file may stay behind.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "chipdb/chipfilesystem.h"
#include "chipdb/tinibrisel.h"
#include "chipdbtestfiles.h"
#include "image/cp1251.h"

namespace {

using chipdbtest::makeChip;
using chipdbtest::makeChips;
using chipdbtest::readFile;
using chipdbtest::recordBytes;
using chipdbtest::writeFile;

enum class Step { kNone, kCreate, kWrite, kFlush, kSync, kClose, kReplace };

const char* stepName(Step s) {
    switch (s) {
        case Step::kNone: return "none";
        case Step::kCreate: return "create";
        case Step::kWrite: return "write";
        case Step::kFlush: return "flush";
        case Step::kSync: return "sync";
        case Step::kClose: return "close";
        case Step::kReplace: return "replace";
    }
    return "?";
}

// The real file system, except that one step on the scratch file fails; it
// also records the steps taken so their order can be checked.
class FailingFileSystem final : public ChipFileSystem {
public:
    Step failAt = Step::kNone;
    int writesBeforeFailure = 1;  // a failing write lets this many through first
    std::vector<Step> steps;

    std::unique_ptr<ChipFile> openRead(const std::filesystem::path& path) override {
        return platformChipFileSystem().openRead(path);
    }

    std::unique_ptr<ChipFile> create(const std::filesystem::path& path) override {
        if (take(Step::kCreate)) return nullptr;
        auto file = platformChipFileSystem().create(path);
        return file ? std::make_unique<File>(*this, std::move(file)) : nullptr;
    }

    bool replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return !take(Step::kReplace) && platformChipFileSystem().replace(from, to);
    }

    bool remove(const std::filesystem::path& path) override { return platformChipFileSystem().remove(path); }

private:
    // Records the step; true when it is the one to fail.
    bool take(Step step) {
        steps.push_back(step);
        if (step != failAt) return false;
        if (step == Step::kWrite && writesBeforeFailure-- > 0) return false;
        return true;
    }

    class File final : public ChipFile {
    public:
        File(FailingFileSystem& owner, std::unique_ptr<ChipFile> real) : m_owner(owner), m_real(std::move(real)) {}
        std::ptrdiff_t read(std::span<std::uint8_t> into) override { return m_real->read(into); }
        std::int64_t size() override { return m_real->size(); }
        std::ptrdiff_t readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
            return m_real->readAt(offset, into);
        }
        bool write(std::span<const std::uint8_t> bytes) override {
            return !m_owner.take(Step::kWrite) && m_real->write(bytes);
        }
        std::int64_t copyFrom(ChipFile& source, std::span<const Piece> pieces) override {
            return m_owner.take(Step::kWrite) ? -1 : m_real->copyFrom(source, pieces);
        }
        bool flush() override { return !m_owner.take(Step::kFlush) && m_real->flush(); }
        bool sync() override { return !m_owner.take(Step::kSync) && m_real->sync(); }
        bool close() override {
            if (m_closed) return true;
            m_closed = true;
            return !m_owner.take(Step::kClose) && m_real->close();
        }

    private:
        FailingFileSystem& m_owner;
        std::unique_ptr<ChipFile> m_real;
        bool m_closed = false;
    };
};

TEST(ScratchFailureTest, EveryFailingStepLeavesTheDatabaseWholeAndNoScratch) {
    struct Operation {
        const char* name;
        int writesFirst;  // writes that succeed before the failing one: some data is already out
        std::function<bool(TIniBrisel&)> run;
        std::string listsAfter;  // not reloaded from the file after a failure
    };
    const Operation operations[] = {
        {"add", 2,
         [](TIniBrisel& db) {
             db.myDeleteChip("B", "z");
             return db.myAddChip(makeChip("N", "new")) == TIniBrisel::Outcome::kTrue;
         },
         "A[x,y]"},
        {"modify", 1,
         [](TIniBrisel& db) {
             db.myDeleteChip("B", "z");
             return db.myModifyChip("A", "y", makeChip("B", "y", 77)) == TIniBrisel::Outcome::kTrue;
         },
         "A[x,y]"},
        // The save copies all records in one go.
        {"save", 0,
         [](TIniBrisel& db) {
             db.myGroupDown("A");
             return db.mySaveBase();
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
            TIniBrisel db(fs);
            ASSERT_TRUE(db.myLoadBase((dir / "DataChip.cfg").string()));
            fs.failAt = step;
            fs.writesBeforeFailure = op.writesFirst;
            EXPECT_FALSE(op.run(db));
            EXPECT_EQ(chipdbtest::listing(db), op.listsAfter);
            EXPECT_EQ(readFile(dir / "DataChip.cfg"), original);
            EXPECT_FALSE(std::filesystem::exists(dir / "temp.ini"));
            EXPECT_EQ(db.prError(), TIniBrisel::kFileError);
            EXPECT_EQ(db.prStError(), step == Step::kCreate
                                          ? std::string("TIniBrisel. Невозможно создать файл: temp.ini"_w)
                                          : std::string("TIniBrisel. Ошибка при работе с диском"_w));
        }
    }
}

TEST(ScratchFailureTest, ScratchIsOnDiskBeforeItTakesTheDatabasesPlace) {
    chipdbtest::TempFolder dir;
    writeFile(dir / "DataChip.cfg", recordBytes(makeChips({{"A", "x"}})));
    FailingFileSystem fs;
    TIniBrisel db(fs);
    ASSERT_TRUE(db.myLoadBase((dir / "DataChip.cfg").string()));
    ASSERT_EQ(db.myAddChip(makeChip("B", "y")), TIniBrisel::Outcome::kTrue);
    std::vector<Step> tail(fs.steps.end() - 4, fs.steps.end());
    EXPECT_EQ(tail, (std::vector<Step>{Step::kFlush, Step::kSync, Step::kClose, Step::kReplace}));
    EXPECT_EQ(fs.steps.front(), Step::kCreate);
    EXPECT_EQ(readFile(dir / "DataChip.cfg"), recordBytes({makeChip("A", "x", 1), makeChip("B", "y")}));
    EXPECT_FALSE(std::filesystem::exists(dir / "temp.ini"));
}

}  // namespace
