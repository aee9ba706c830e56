#include "consoledisplay.h"

#include <algorithm>
#include <cstdio>

#include "consoleoutput.h"
#include "text/cp1251.h"

namespace {
constexpr int kBarWidth = 30;
}

ConsoleDisplay::ConsoleDisplay(ConsoleOutput& output, bool progressBar) : m_output(output), m_progressBar(progressBar) {
    m_output.setBeforeWrite([](void* self) { static_cast<ConsoleDisplay*>(self)->clearBar(); }, this);
}

ConsoleDisplay::~ConsoleDisplay() {
    clearBar();
    m_output.setBeforeWrite(nullptr, nullptr);
}

void ConsoleDisplay::openDialog(const JobDialogSetup& setup) {
    (void)setup;  // the job's name and boxes: the command line named the job
    m_pending.reset();
    m_minimum = m_maximum = m_progress = 0;
    m_barPercent = -1;
    m_open = true;
}

void ConsoleDisplay::setStartButton(bool visible, bool enabled) {
    // The operator's turns answer at once; there is nothing to press.
    (void)visible;
    (void)enabled;
}

void ConsoleDisplay::closeDialog() {
    if (m_pending) m_output.reportLine(m_pending->text, m_pending->colour);
    m_pending.reset();
    clearBar();
    m_open = false;
}

void ConsoleDisplay::ReportLine(std::string_view text, ReportColour colour) {
    // A line followed by another is settled.
    if (m_pending) m_output.reportLine(m_pending->text, m_pending->colour);
    m_pending = Line{std::string(text), colour};
    drawBar();
}

void ConsoleDisplay::ReplaceReportLine(std::string_view text, ReportColour colour) {
    m_pending = Line{std::string(text), colour};
    drawBar();
}

void ConsoleDisplay::setGauge(int minimum, int maximum, int progress) {
    m_minimum = minimum;
    m_maximum = maximum;
    m_progress = progress;
    drawBar();
}

void ConsoleDisplay::clearBar() {
    if (!m_barShown) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_barShown = false;
}

void ConsoleDisplay::drawBar() {
    if (!m_progressBar || !m_open) return;
    const long long span = static_cast<long long>(m_maximum) - m_minimum;
    const long long done = span > 0 ? (static_cast<long long>(m_progress) - m_minimum) * 100 / span : 0;
    const int percent = static_cast<int>(std::clamp(done, 0LL, 100LL));
    const std::string title = m_pending ? cp1251::toUtf8(m_pending->text) : std::string();
    // A gauge moves a word block at a time: most calls change nothing shown.
    if (m_barShown && percent == m_barPercent && title == m_barTitle) return;
    m_barPercent = percent;
    m_barTitle = title;
    const int filled = percent * kBarWidth / 100;
    std::string bar = "\r\033[K[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] " +
                      std::to_string(percent) + "%";
    if (!title.empty()) bar += " " + title;
    std::fputs(bar.c_str(), stderr);
    std::fflush(stderr);
    m_barShown = true;
}
