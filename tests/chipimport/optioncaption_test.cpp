// Captions of imported options: the option's short name, on and off in the
// program's words, and the figures of the comment the name lacks.

#include "optioncaption.h"

#include <gtest/gtest.h>

#include "text/cp1251.h"

namespace {

TEST(OptionCaptionTest, ShortNamesWithTheFiguresTheyLack) {
    const std::string on("Вкл"_w);
    const std::string off("Выкл"_w);
    const struct {
        const char* valueName;
        const char* comment;
        std::size_t room;
        std::string caption;
    } cases[] = {
        {"OFF", "Program memory code protection is disabled", 30, off},
        {"ON", "Program memory code protection is enabled", 30, on},
        {"DISABLED", "", 30, off},
        {"EN", "BOR enabled", 30, on},
        {"LP", "LP Oscillator, Low-power crystal connected between OSC1 and OSC2 pins", 30, "LP"},
        {"ECM", "ECM, External Clock, Medium Power Mode (0.5-4 MHz): device clock supplied to CLKIN pin", 30,
         "ECM 0.5-4 MHz"},
        {"LFINT", "Low-frequency internal oscillator, 31 kHz", 30, "LFINT 31 kHz"},
        {"HALF", "000h to 7FFh write protected, 800h to FFFh may be modified by EECON control", 30, "HALF 000h-7FFh"},
        // A number, or a prescaler's coded name, gives way to the figures.
        {"32768", "1:32768", 30, "1:32768"},
        {"WDTCPS0", "1:32 (Interval 1 ms nominal)", 30, "1:32"},
        {"19", "VBOR set to 1.9V", 30, "1.9V"},
        {"25", "", 30, "25"},
        // A name that holds its figures already keeps to itself.
        {"24MHZ", "24 MHz", 30, "24MHZ"},
        // Without room for the figures, the name alone; without room at all, nothing.
        {"ECM", "ECM, External Clock, Medium Power Mode (0.5-4 MHz)", 5, "ECM"},
        {"EXTRCCLK", "", 5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(optionCaption(c.valueName, c.comment, c.room), c.caption) << c.valueName << " / " << c.comment;
}

TEST(OptionCaptionTest, FiguresOfAComment) {
    const struct {
        const char* comment;
        const char* figures;
    } cases[] = {
        {"1:128", "1:128"},
        {"ECL, External Clock, Low Power Mode (0-0.5 MHz)", "0-0.5 MHz"},
        {"LP 32.768 kHz crystal", "32.768 kHz"},
        {"Brown-out Reset set to 2.1V", "2.1V"},
        {"0000h to 03FFh code protected", "0000h-03FFh"},
        {"Program memory code protection is disabled", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(commentFigures(c.comment), c.figures) << c.comment;
}

}  // namespace
