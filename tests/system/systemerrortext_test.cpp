// The system's reasons in the operator's words: the numbers a serial port
// meets in Russian, any other in the system's English with its number, and
// the number found again from the English text a library hands out.

#include "system/systemerrortext.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "text/cp1251.h"

TEST(SystemErrorText, APortsReasonsAreRussian) {
    const struct {
        int error;
        std::string_view text;
    } cases[] = {
        {EAGAIN, "ресурс временно недоступен"_w},
        {EWOULDBLOCK, "ресурс временно недоступен"_w},
        {EIO, "ошибка ввода-вывода"_w},
        {EACCES, "доступ запрещён"_w},
        {EBUSY, "устройство занято"_w},
        {ENOENT, "нет такого файла или устройства"_w},
    };
    for (const auto& c : cases) EXPECT_EQ(systemErrorText(c.error), c.text) << c.error;
}

TEST(SystemErrorText, AnyOtherNumberKeepsTheSystemsTextWithItsNumber) {
    EXPECT_EQ(systemErrorText(EDOM), std::string(std::strerror(EDOM)) + " (errno " + std::to_string(EDOM) + ")");
    EXPECT_EQ(systemErrorText(123456), std::string(std::strerror(123456)) + " (errno 123456)");
}

// Every number gets either a Russian text or the marked fallback, never the
// bare English of a table row mistyped.
TEST(SystemErrorText, EveryNumberIsRussianOrMarked) {
    for (int error = 1; error < 134; ++error) {
        const std::string text = systemErrorText(error);
        const std::string marked = " (errno " + std::to_string(error) + ")";
        if (text.size() > marked.size() && text.ends_with(marked)) continue;
        ASSERT_FALSE(text.empty()) << error;
        for (const char c : text)
            EXPECT_FALSE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << error << ": " << cp1251::toUtf8(text);
    }
}

TEST(SystemErrorText, TheNumberIsFoundFromTheSystemsText) {
    EXPECT_EQ(systemErrorNumber(std::strerror(EAGAIN)), EAGAIN);
    EXPECT_EQ(systemErrorNumber(std::strerror(EIO)), EIO);
    EXPECT_EQ(systemErrorNumber("the terminal hung up"), std::nullopt);
    EXPECT_EQ(systemErrorNumber(""), std::nullopt);
}
