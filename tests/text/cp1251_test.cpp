/*
 * Pins the conversions between Windows-1251 bytes and UTF-8 from both ends: a round trip of the
 * full byte range, the _w literal, text the code page lacks, and file paths.
 */
#include "text/cp1251.h"

#include <gtest/gtest.h>

TEST(Cp1251, EveryByteSurvivesUtf8RoundTrip) {
    std::string all;
    // Windows-1251 assigns no character to 0x98, yet that byte too must map to something that
    // comes back.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const auto back = cp1251::fromUtf8(cp1251::toUtf8(all));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}

TEST(Cp1251, LiteralsBecomeWindows1251Bytes) {
    EXPECT_EQ("Я"_w, "\xDF");
    EXPECT_EQ("Ёё№"_w, "\xA8\xB8\xB9");
    EXPECT_EQ("Ok: ошибка"_w, "Ok: \xEE\xF8\xE8\xE1\xEA\xE0");
    EXPECT_EQ(cp1251::toUtf8("\xC0\x88"), "А€");
}

TEST(Cp1251, RefusesWhatTheCodePageCannotHold) {
    struct Case {
        const char* utf8;
        const char* lossy;
    };
    // The lossy form gives one ? per failed sequence: three surrogate bytes yield a single ?, and
    // the x after them is kept.
    const Case cases[] = {
        {"日本", "??"},
        {"a\xC3", "a?"},          // truncated sequence
        {"\xC0\x80", "?"},        // overlong NUL
        {"\xED\xA0\x80x", "?x"},  // surrogate
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(cp1251::fromUtf8(c.utf8).has_value()) << c.utf8;
        EXPECT_EQ(cp1251::fromUtf8Lossy(c.utf8), c.lossy) << c.utf8;
    }
}

TEST(Cp1251, PathsAreUtf8OnDisk) {
    const auto path = cp1251::toFsPath("/tmp/\xCF\xF0\xEE\xE1\xE0.hex");
    EXPECT_EQ(path.string(), "/tmp/Проба.hex");
    EXPECT_EQ(cp1251::fromFsPath(path), "/tmp/\xCF\xF0\xEE\xE1\xE0.hex");
}
