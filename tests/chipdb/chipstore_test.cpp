/*
 * Exercises ChipStore through real files in a temporary folder: a test writes a database file of
 * fixed-size records, loads it into the store, acts on it, and then compares the lists, the error
 * state and the raw file bytes. The lists and the file are checked apart, because list edits stay
 * in memory until saveDatabase, while addChip and modifyChip rewrite the file at once. Records
 * made by makeChips carry their 1-based position in ProgSize, which tells duplicates of one pair
 * apart. A load must come first, since it gives the store its path.
 */
#include "chipdb/chipstore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "chipdbtestfiles.h"
#include "failingfilesystem.h"
#include "text/cp1251.h"

namespace {

using chipdbtest::listing;
using chipdbtest::makeChip;
using chipdbtest::makeChips;
using chipdbtest::readFile;
using chipdbtest::recordBytes;
using chipdbtest::writeFile;
using Outcome = ChipStore::Outcome;

// The expected messages are Windows-1251 bytes, and the path follows them unconverted, so the
// comparison with errorText() is byte for byte.
std::string openText(const std::string& path) { return std::string("TIniBrisel. Невозможно открыть файл: "_w) + path; }
std::string readText(const std::string& path) { return std::string("TIniBrisel. Ошибка при чтении файл: "_w) + path; }
const std::string kDiskText("TIniBrisel. Ошибка при работе с диском"_w);
const std::string kCreateText("TIniBrisel. Невозможно создать файл: temp.ini"_w);

// GoogleTest builds a new fixture for each test, so no test sees another's folder or store. Within
// one test the table loops reuse m_db, which also checks that a load leaves nothing over from the
// previous case.
class ChipStoreTest : public ::testing::Test {
protected:
    // Writes whole records followed by raw tail bytes. A tail shorter than a record gives the file
    // a damaged end, which is how the read failures here are provoked. A second call replaces the
    // file behind the store's back, leaving its lists as they were.
    void writeBase(const std::vector<chipdbtest::Pair>& pairs, const std::string& tail = {}) {
        writeFile(m_dir / "DataChip.cfg", recordBytes(makeChips(pairs)) + tail);
    }
    std::string basePath() const { return (m_dir / "DataChip.cfg").string(); }
    std::string baseBytes() const { return readFile(m_dir / "DataChip.cfg"); }
    // The store rewrites the database through temp.ini in the same folder; after a finished or
    // failed operation it must be gone.
    bool scratchLeft() const { return std::filesystem::exists(m_dir / "temp.ini"); }
    void saveMixedDatabase(ChipStore& db);

    // Declared before m_db, so it is destroyed after it: the store goes away while its folder
    // object still exists.
    chipdbtest::TempFolder m_dir;
    ChipStore m_db;
};

TEST_F(ChipStoreTest, LoadListsGroupsByFirstAppearanceAndChipsInFileOrder) {
    struct Case {
        const char* name;
        std::vector<chipdbtest::Pair> pairs;
        std::string tail;
        bool loaded;
        std::string listing;
    };
    // Groups and chips are compared with case, so "A" and "a" are two groups. An incomplete last
    // record makes the load fail, yet the whole records before it stay listed: two records plus
    // 100 stray bytes give "G[c] H[d]" together with a read error.
    const Case cases[] = {
        {"empty file", {}, "", true, ""},
        {"order kept, nothing sorted", {{"B", "y"}, {"A", "x"}, {"B", "a"}, {"A", "z"}}, "", true, "B[y,a] A[x,z]"},
        {"case matters", {{"A", "x"}, {"a", "x"}, {"A", "X"}}, "", true, "A[x,X] a[x]"},
        {"duplicates listed twice", {{"G", "c"}, {"G", "c"}}, "", true, "G[c,c]"},
        {"incomplete last record", {{"G", "c"}, {"H", "d"}}, std::string(100, 'x'), false, "G[c] H[d]"},
        {"tail shorter than a key", {{"G", "c"}}, std::string(10, 'x'), false, "G[c]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBase(c.pairs, c.tail);
        // One store runs through the whole table, so a successful case must also clear the error
        // that an earlier failed load left.
        EXPECT_EQ(m_db.loadDatabase(basePath()), c.loaded);
        EXPECT_EQ(listing(m_db), c.listing);
        EXPECT_EQ(m_db.errorCode(), c.loaded ? 0 : 1);
        EXPECT_EQ(m_db.errorText(), c.loaded ? "" : readText(basePath()));
    }
}

TEST_F(ChipStoreTest, MissingFileKeepsPathAndGivesOpenError) {
    writeBase({{"G", "c"}});
    // A good load first fills the lists, so the empty listing after the failed load shows that
    // they were cleared and not merely never filled.
    ASSERT_TRUE(m_db.loadDatabase(basePath()));
    const std::string missing = (m_dir / "nothing" / "DataChip.cfg").string();
    EXPECT_FALSE(m_db.loadDatabase(missing));
    // The failed path replaces the earlier one, so the store no longer points at the database that
    // loaded well.
    EXPECT_EQ(m_db.databasePath(), missing);
    EXPECT_EQ(listing(m_db), "");
    EXPECT_EQ(m_db.errorCode(), ChipStore::kFileError);
    EXPECT_EQ(m_db.errorText(), openText(missing));
}

TEST_F(ChipStoreTest, GroupAndChipLimitsRefuseTheExtraName) {
    std::vector<chipdbtest::Pair> pairs;
    // G0 to G255 fill the 256 group places and G256 is the 257th. With the two records added
    // below, the file holds 259 records, of which 257 are listed: one for each of the 256 groups
    // and a second one for G0.
    for (int g = 0; g < 257; ++g) pairs.push_back({"G" + std::to_string(g), "c"});
    pairs.push_back({"G256", "again"});  // still the refused group
    pairs.push_back({"G0", "more"});
    writeBase(pairs);
    // Going over a limit is not an error: the load succeeds and leaves out what has no place.
    ASSERT_TRUE(m_db.loadDatabase(basePath()));
    ASSERT_EQ(m_db.groupCount(), 256);
    EXPECT_EQ(m_db.groupName(255), "G255");
    EXPECT_EQ(m_db.chipCount(0), 2);
    EXPECT_FALSE(m_db.findGroup("G256"));

    // The unlisted group stays in the file until the order is saved.
    EXPECT_EQ(baseBytes().size(), pairs.size() * ChipRecord::kSize);
    // Saving writes only listed chips, so both G256 records are lost from the file here. 259
    // records shrink to 257.
    ASSERT_TRUE(m_db.saveDatabase());
    EXPECT_EQ(baseBytes().size(), 257 * ChipRecord::kSize);
    ChipRecord r;
    EXPECT_EQ(m_db.readChip("G256", "c", r), Outcome::kFalse);
}

TEST_F(ChipStoreTest, ChipLimitOfAGroup) {
    std::vector<chipdbtest::Pair> pairs;
    // c0 to c1024 are 1025 names for 1024 places, so c1024 is the one left out and c1023 is the
    // last listed, at position 1023.
    for (int c = 0; c < 1025; ++c) pairs.push_back({"Big", "c" + std::to_string(c)});
    writeBase(pairs);
    ASSERT_TRUE(m_db.loadDatabase(basePath()));
    EXPECT_EQ(m_db.chipCount(0), 1024);
    EXPECT_EQ(m_db.chipName(0, 1023), "c1023");

    // The new record reaches the file but not the lists.
    EXPECT_EQ(m_db.addChip(makeChip("Big", "new")), Outcome::kTrue);
    EXPECT_EQ(baseBytes().size(), 1026 * ChipRecord::kSize);
    EXPECT_FALSE(m_db.findChip("Big", "new"));
    EXPECT_EQ(m_db.addName("Big", "x"), Outcome::kFalse);
    EXPECT_EQ(m_db.addName("Other", "x"), Outcome::kTrue);
}

TEST_F(ChipStoreTest, ReadChipOutcomes) {
    struct Case {
        const char* name;
        std::vector<chipdbtest::Pair> pairs;
        std::string tail;
        std::string group, chip;
        Outcome outcome;
        std::uint32_t tag;  // ProgSize of the record read
        bool readError;
    };
    // An empty file and a damaged tail both give kAbort, but a miss in a whole file is only
    // kFalse. The search stops at the first match, so damage behind the wanted record does not
    // matter.
    const Case cases[] = {
        {"first of duplicates", {{"G", "a"}, {"G", "c"}, {"G", "c"}}, "", "G", "c", Outcome::kTrue, 2, false},
        {"missing chip", {{"G", "a"}}, "", "G", "b", Outcome::kFalse, 0, false},
        {"case differs", {{"G", "a"}}, "", "g", "a", Outcome::kFalse, 0, false},
        {"empty file", {}, "", "G", "a", Outcome::kAbort, 0, true},
        {"found before a damaged tail", {{"G", "a"}}, "xyz", "G", "a", Outcome::kTrue, 1, false},
        {"search runs into a damaged tail", {{"G", "a"}}, "xyz", "G", "b", Outcome::kAbort, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBase(c.pairs, c.tail);
        // The result is ignored on purpose of the table: a damaged tail makes this load fail, and
        // the reads must work all the same.
        m_db.loadDatabase(basePath());
        ChipRecord r;
        EXPECT_EQ(m_db.readChip(c.group, c.chip, r), c.outcome);
        // The tag is the 1-based file position, so 2 in the duplicates case proves that the first
        // of the two "c" records was returned. Without a match the caller's record keeps ProgSize
        // 0, even when other records were read on the way.
        EXPECT_EQ(r.ProgSize, c.tag);
        if (c.outcome == Outcome::kTrue) {
            EXPECT_EQ(r, makeChip(c.group, c.chip, c.tag));
        }
        // In the case found before a damaged tail the load has already set a read error, so the
        // empty text expected here shows that a successful readChip clears it.
        EXPECT_EQ(m_db.errorText(), c.readError ? readText(basePath()) : "");
    }
}

TEST_F(ChipStoreTest, AddChip) {
    writeBase({});
    ASSERT_TRUE(m_db.loadDatabase(basePath()));
    const ChipRecord first = makeChip("PIC16", "PIC16F84A", 7);
    // Adding to an empty file is allowed, although reading a chip from one is an error.
    ASSERT_EQ(m_db.addChip(first), Outcome::kTrue);
    EXPECT_EQ(baseBytes(), recordBytes({first}));
    EXPECT_EQ(listing(m_db), "PIC16[PIC16F84A]");

    // A listed pair is refused: file untouched, error untouched.
    const std::string before = baseBytes();
    // The tag differs from the stored 7, so an overwrite would show up in the byte comparison
    // below.
    EXPECT_EQ(m_db.addChip(makeChip("PIC16", "PIC16F84A", 8)), Outcome::kFalse);
    EXPECT_EQ(baseBytes(), before);
    EXPECT_EQ(m_db.errorCode(), 0);

    // A name longer than 40 characters is known by its stored first 40.
    const std::string forty(40, 'n');
    ASSERT_EQ(m_db.addChip(makeChip("PIC16", forty)), Outcome::kTrue);
    EXPECT_EQ(m_db.addChip(makeChip("PIC16", forty + "extra")), Outcome::kFalse);

    ASSERT_EQ(m_db.addChip(makeChip("PIC18", "PIC18F452", 9)), Outcome::kTrue);
    EXPECT_EQ(listing(m_db), "PIC16[PIC16F84A," + forty + "] PIC18[PIC18F452]");
    EXPECT_FALSE(scratchLeft());
}

TEST_F(ChipStoreTest, ModifyChipReplacesEveryRecordOfThePairAndReloads) {
    writeBase({{"G", "a"}, {"G", "b"}, {"H", "c"}, {"G", "b"}});
    ASSERT_TRUE(m_db.loadDatabase(basePath()));
    // This removes H/c from the lists only. modifyChip then works from the file, where the record
    // still exists, so it must survive the rewrite.
    m_db.deleteChip("H", "c");
    EXPECT_EQ(listing(m_db), "G[a,b,b]");

    const ChipRecord renamed = makeChip("H", "b2", 99);
    ASSERT_EQ(m_db.modifyChip("G", "b", renamed), Outcome::kTrue);
    // Records keep their places: the second and the fourth are replaced, the first and the third
    // are copied. The pair may change its group, and the reload then lists H with b2, c, b2 in
    // file order.
    EXPECT_EQ(baseBytes(), recordBytes({makeChip("G", "a", 1), renamed, makeChip("H", "c", 3), renamed}));
    // The reload brings the deleted chip back.
    EXPECT_EQ(listing(m_db), "G[a] H[b2,c,b2]");

    const std::string before = baseBytes();
    // A pair that is not found gives kFalse and must leave the file as it was.
    EXPECT_EQ(m_db.modifyChip("G", "zz", renamed), Outcome::kFalse);
    EXPECT_EQ(baseBytes(), before);
    EXPECT_FALSE(scratchLeft());
}

TEST_F(ChipStoreTest, ListEditsChangeOnlyTheLists) {
    struct Case {
        const char* name;
        std::function<void(ChipStore&)> edit;
        std::string listing;
    };
    const Case cases[] = {
        {"delete a chip", [](ChipStore& d) { d.deleteChip("A", "y"); }, "A[x,z] B[p] C[q]"},
        {"delete the only chip removes the group", [](ChipStore& d) { d.deleteChip("B", "p"); }, "A[x,y,z] C[q]"},
        {"delete unknown pair", [](ChipStore& d) { d.deleteChip("B", "x"); }, "A[x,y,z] B[p] C[q]"},
        {"group up", [](ChipStore& d) { d.moveGroupUp("C"); }, "A[x,y,z] C[q] B[p]"},
        {"first group up", [](ChipStore& d) { d.moveGroupUp("A"); }, "A[x,y,z] B[p] C[q]"},
        {"group down", [](ChipStore& d) { d.moveGroupDown("A"); }, "B[p] A[x,y,z] C[q]"},
        {"last group down", [](ChipStore& d) { d.moveGroupDown("C"); }, "A[x,y,z] B[p] C[q]"},
        {"chip up", [](ChipStore& d) { d.moveChipUp("A", "z"); }, "A[x,z,y] B[p] C[q]"},
        {"first chip up", [](ChipStore& d) { d.moveChipUp("A", "x"); }, "A[x,y,z] B[p] C[q]"},
        {"chip down", [](ChipStore& d) { d.moveChipDown("A", "x"); }, "A[y,x,z] B[p] C[q]"},
        {"last chip down", [](ChipStore& d) { d.moveChipDown("A", "z"); }, "A[x,y,z] B[p] C[q]"},
        {"unknown group", [](ChipStore& d) { d.moveGroupDown("a"); }, "A[x,y,z] B[p] C[q]"},
    };
    // A/z comes after B/p in the file but is listed under A, so the start listing is "A[x,y,z]
    // B[p] C[q]".
    writeBase({{"A", "x"}, {"A", "y"}, {"B", "p"}, {"A", "z"}, {"C", "q"}});
    const std::string before = baseBytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_db.loadDatabase(basePath()));
        c.edit(m_db);
        EXPECT_EQ(listing(m_db), c.listing);
        EXPECT_EQ(baseBytes(), before);
        // Reloading needs no path because the store remembers the loaded one. It discards the
        // edit, which proves that the edit never reached the file and gives the next case a clean
        // start.
        ASSERT_TRUE(m_db.reloadDatabase());
        EXPECT_EQ(listing(m_db), "A[x,y,z] B[p] C[q]");
    }
}

TEST_F(ChipStoreTest, ListingByPositionIsEmptyOutsideTheLists) {
    writeBase({{"A", "x"}, {"B", "y"}});
    ASSERT_TRUE(m_db.loadDatabase(basePath()));
    std::vector<std::string> list{"stale"};
    ASSERT_TRUE(m_db.listGroups(list));
    EXPECT_EQ(list, (std::vector<std::string>{"A", "B"}));
    // With two groups the valid positions are 0 and 1, so -1 and 2 are the nearest invalid ones on
    // either side. The call still succeeds, and it must empty a list that held old entries.
    for (int position : {-1, 2}) {
        list = {"stale"};
        ASSERT_TRUE(m_db.listChips(position, list));
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(m_db.groupName(position), "");
        EXPECT_EQ(m_db.chipCount(position), 0);
        EXPECT_EQ(m_db.chipName(position, 0), "");
    }
    EXPECT_EQ(m_db.chipName(1, 1), "");
    // The position is group first, then chip, both counted from 0: B is group 1 and y its chip 0.
    ASSERT_EQ(m_db.findChip("B", "y"), (ChipStore::ChipPosition{1, 0}));
}

TEST_F(ChipStoreTest, SaveBaseWritesListOrderFirstRecordOfEachPair) {
    writeBase({{"A", "x"}, {"B", "p"}, {"A", "y"}, {"A", "x"}, {"C", "q"}});
    ASSERT_TRUE(m_db.loadDatabase(basePath()));
    // The loaded lists are A[x,y,x] B[p] C[q]. The moves give B[p] A[y,x,x], and deleting C/q
    // removes the whole group C, so its record is dropped by the save.
    m_db.moveGroupUp("B");
    m_db.moveChipUp("A", "y");
    m_db.deleteChip("C", "q");
    ASSERT_TRUE(m_db.saveDatabase());
    const auto all = makeChips({{"A", "x"}, {"B", "p"}, {"A", "y"}, {"A", "x"}, {"C", "q"}});
    // B first; then A in list order y, x, x with the first x twice.
    EXPECT_EQ(baseBytes(), recordBytes({all[1], all[2], all[0], all[0]}));
    EXPECT_EQ(listing(m_db), "B[p] A[y,x,x]");
    EXPECT_FALSE(scratchLeft());
}

TEST_F(ChipStoreTest, SaveBaseMatchesAScanPerChipOnAMixedDatabase) {
    // Many duplicates and moves; the expected file is built the slow way,
    // by searching the old file from its start for each listed chip. Once
    // with the platform's files and once through wrappers that make the
    // writer copy the portable way.
    for (const bool wrapped : {false, true}) {
        SCOPED_TRACE(wrapped ? "portable copy" : "platform copy");
        chipdbtest::FailingFileSystem fs;
        fs.wrapReads = wrapped;
        ChipStore db(fs);
        saveMixedDatabase(db);
    }
}

// Returns void because the ASSERT macros need that. A fatal failure here ends only this call, and
// the caller's loop goes on with the other copy method.
void ChipStoreTest::saveMixedDatabase(ChipStore& db) {
    std::vector<chipdbtest::Pair> pairs;
    std::uint32_t seed = 12345;
    // A fixed seed and wrapping unsigned arithmetic give the same sequence on each run. The result
    // is at most 0x7FFF, so casting it to int below cannot turn negative and the modulo yields a
    // valid position.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    // There are only 7 * 40 = 280 possible pairs for 300 records, so duplicates are certain.
    for (int i = 0; i < 300; ++i) pairs.push_back({"G" + std::to_string(next() % 7), "c" + std::to_string(next() % 40)});
    writeBase(pairs);
    const auto records = makeChips(pairs);
    ASSERT_TRUE(db.loadDatabase(basePath()));
    for (int i = 0; i < 200; ++i) {
        // The modulo needs counts above zero. A group disappears together with its last chip, so a
        // listed group has at least one.
        const int g = static_cast<int>(next()) % db.groupCount();
        const std::string group = db.groupName(g);
        const std::string chip = db.chipName(g, static_cast<int>(next()) % db.chipCount(g));
        switch (next() % 5) {
            case 0: db.moveGroupUp(group); break;
            case 1: db.moveGroupDown(group); break;
            case 2: db.moveChipUp(group, chip); break;
            case 3: db.moveChipDown(group, chip); break;
            default: if (next() % 4 == 0) db.deleteChip(group, chip);
        }
    }
    std::vector<ChipRecord> expected;
    for (int g = 0; g < db.groupCount(); ++g)
        for (int c = 0; c < db.chipCount(g); ++c)
            for (const auto& r : records)
                if (r.GroupName == db.groupName(g) && r.ChipName == db.chipName(g, c)) {
                    expected.push_back(r);
                    // Stops at the first record with these names. A pair listed twice therefore
                    // adds the same first record twice, as the save must do.
                    break;
                }
    ASSERT_TRUE(db.saveDatabase());
    EXPECT_EQ(baseBytes(), recordBytes(expected));
}

TEST_F(ChipStoreTest, SaveBaseFailsOnAReadFailureAndKeepsTheFile) {
    struct Case {
        const char* name;
        std::vector<chipdbtest::Pair> listed;  // written, loaded, then the file is replaced
        std::vector<chipdbtest::Pair> onDisk;
        std::string tail;
        bool saved;
        // Only whether it is empty is tested: empty means no error, anything else means the read
        // error for the database path.
        std::string text;  // with the path appended
    };
    // A listed chip that a whole file no longer has is simply left out of the save. Only when the
    // search has to go on into a damaged tail, or the file is empty, does the save fail. With x
    // and y listed, y and "zz" on disk, the search for x meets the tail.
    const Case cases[] = {
        {"listed chip gone, whole file", {{"A", "x"}, {"A", "y"}}, {{"A", "y"}}, "", true, ""},
        {"file emptied", {{"A", "x"}}, {}, "", false, "read"},
        {"listed chip behind a damaged tail", {{"A", "x"}, {"A", "y"}}, {{"A", "y"}}, "zz", false, "read"},
        {"all found before a damaged tail", {{"A", "x"}}, {{"A", "x"}}, "zz", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBase(c.listed);
        ASSERT_TRUE(m_db.loadDatabase(basePath()));
        // The store is not told of the change, so its lists now disagree with the file.
        writeBase(c.onDisk, c.tail);
        const std::string before = baseBytes();
        EXPECT_EQ(m_db.saveDatabase(), c.saved);
        EXPECT_EQ(m_db.errorText(), c.text.empty() ? "" : readText(basePath()));
        if (!c.saved) {
            EXPECT_EQ(baseBytes(), before);
        }
        EXPECT_FALSE(scratchLeft());
    }
}

TEST_F(ChipStoreTest, SaveBaseOfEmptyListsEmptiesTheFile) {
    writeBase({{"A", "x"}});
    ASSERT_TRUE(m_db.loadDatabase(basePath()));
    // Deleting the only chip also removes its group, so the save has nothing to write and must
    // still replace the file with an empty one.
    m_db.deleteChip("A", "x");
    ASSERT_TRUE(m_db.saveDatabase());
    EXPECT_EQ(baseBytes(), "");
    ChipRecord r;
    EXPECT_EQ(m_db.readChip("A", "x", r), Outcome::kAbort);  // empty file: read error
}

TEST_F(ChipStoreTest, ScratchFileLivesBesideTheDatabase) {
    writeBase({});
    const std::filesystem::path cwd = std::filesystem::current_path();
    chipdbtest::TempFolder other;
    // Moves the process to a folder other than the database's, so that a relative scratch path
    // would no longer point beside the database.
    std::filesystem::current_path(other.path());
    ASSERT_TRUE(m_db.loadDatabase(basePath()));
    EXPECT_EQ(m_db.addChip(makeChip("A", "x")), Outcome::kTrue);
    EXPECT_TRUE(std::filesystem::is_empty(other.path()));

    // A bare name means the current folder, for the scratch file as well.
    ChipStore local;
    writeFile(other / "DataChip.cfg", "");
    ASSERT_TRUE(local.loadDatabase("DataChip.cfg"));
    EXPECT_EQ(local.addChip(makeChip("B", "y")), Outcome::kTrue);
    EXPECT_EQ(readFile(other / "DataChip.cfg"), recordBytes({makeChip("B", "y")}));
    // The working directory belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    std::filesystem::current_path(cwd);
}

// A separator is added only where the directory does not already end in one, and an empty
// directory gives a bare name, not a path from the root.
TEST(ChipStorePathTest, DatabasePathOfAStartupDirectory) {
    EXPECT_EQ(ChipStore::databasePath("/home/op"), "/home/op/DataChip.cfg");
    EXPECT_EQ(ChipStore::databasePath("/"), "/DataChip.cfg");
    EXPECT_EQ(ChipStore::databasePath(""), "DataChip.cfg");
}

}  // namespace
