// The level an entry gives, against hashes of the default passwords and of
// passwords an administrator set; and what is stored of a password.

#include <gtest/gtest.h>

#include "session/accesslevel.h"
#include "text/cp1251.h"

namespace {

// Hashing is slow by design, so the suite hashes each password once.
class AccessLevel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        defaults = new PasswordHashes{*HashPassword(kDefaultLevel1Password), *HashPassword(kDefaultLevel2Password)};
    }
    static void TearDownTestSuite() {
        delete defaults;
        defaults = nullptr;
    }
    static PasswordHashes* defaults;
};
PasswordHashes* AccessLevel::defaults = nullptr;

TEST_F(AccessLevel, EntriesAgainstTheDefaultPasswords) {
    const struct {
        std::string entry;
        int level;
    } cases[] = {
        {"quillbrookfen", 1},
        {"QUILLBROOKFEN", 1},
        {"QuillBrookFen", 1},
        {"wobbler", 2},
        {"WOBBLER", 2},
        // Nothing but the case is forgiven.
        {"wobbler ", 0},
        {" wobbler", 0},
        {"quillbrookfen\r", 0},
        {"wobble", 0},
        {"wobblerwobbler", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(AccessLevelFor(c.entry, *defaults), c.level) << '"' << c.entry << '"';
}

TEST_F(AccessLevel, StoredHashesKeepNoPassword) {
    for (const std::string& hash : {defaults->level1, defaults->level2}) {
        EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
        EXPECT_EQ(hash.find(kDefaultLevel1Password), std::string::npos);
        EXPECT_EQ(hash.find(kDefaultLevel2Password), std::string::npos);
    }
    // A fresh salt each time: equal passwords do not show as equal hashes.
    EXPECT_NE(*HashPassword(kDefaultLevel2Password), defaults->level2);
}

TEST_F(AccessLevel, DamagedHashesLockTheirLevel) {
    const std::string truncated = defaults->level1.substr(0, defaults->level1.size() - 4);
    const std::string cases[] = {"", "quillbrookfen", truncated, std::string(200, '$')};
    for (const std::string& damaged : cases) {
        EXPECT_EQ(AccessLevelFor("quillbrookfen", {damaged, defaults->level2}), 0) << damaged;
        EXPECT_EQ(AccessLevelFor("wobbler", {damaged, defaults->level2}), 2) << damaged;
    }
}

TEST(AccessPasswords, SetPasswordsAreKeptInLowerCase) {
    EXPECT_EQ(StoredPasswordText("Secret Word"), "secret word");
    EXPECT_EQ(StoredPasswordText("ПАРОЛЬ"_w), std::string("пароль"_w));
    EXPECT_FALSE(StoredPasswordText(""));

    // A Cyrillic password, and one password for both levels: the higher wins.
    const std::string cyrillic = *HashPassword(*StoredPasswordText("ПАРОЛЬ"_w));
    const std::string shared = *HashPassword("same");
    EXPECT_EQ(AccessLevelFor("Пароль"_w, {cyrillic, shared}), 1);
    EXPECT_EQ(AccessLevelFor("SAME", {cyrillic, shared}), 2);
    EXPECT_EQ(AccessLevelFor("same", {shared, shared}), 2);
}

}  // namespace
