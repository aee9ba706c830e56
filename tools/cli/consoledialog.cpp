#include "consoledialog.h"

#include <cstdio>

#include "consoleoutput.h"
#include "text/cp1251.h"

namespace {
constexpr int kBarWidth = 30;
}

ConsoleDialog::ConsoleDialog(ConsoleOutput& output, bool progressBar) : m_output(output), m_progressBar(progressBar) {
    m_output.setBeforeWrite([](void* self) { static_cast<ConsoleDialog*>(self)->clearBar(); }, this);
}

ConsoleDialog::~ConsoleDialog() {
    clearBar();
    m_output.setBeforeWrite(nullptr, nullptr);
}

void ConsoleDialog::openDialog(const JobDialogSetup& setup) {
    m_lines.clear();
    m_printed = 0;
    for (std::size_t i = 0; i < m_marks.size(); ++i) m_marks[i] = setup.boxes[i].checked;
    m_minimum = m_maximum = m_progress = 0;
    m_lastPercent = -1;
    m_open = true;
    ++m_openings;
    m_startOffered = false;
    m_autoClose = false;
}

void ConsoleDialog::setStartButton(bool visible, bool enabled) { m_startOffered = visible && enabled; }

void ConsoleDialog::closeDialog() {
    m_printed = std::min(m_printed, m_lines.size());
    for (; m_printed < m_lines.size(); ++m_printed)
        m_output.reportLine(m_lines[m_printed].text, m_lines[m_printed].colour);
    clearBar();
    m_open = false;
    m_startOffered = false;
    m_autoClose = false;
}

void ConsoleDialog::startAutoClose(int ms) {
    (void)ms;  // nobody reads the report on the screen: no time to wait
    m_autoClose = true;
}

void ConsoleDialog::printSettled() {
    // Every line but the last is settled: only the last can be replaced.
    for (; m_printed + 1 < m_lines.size(); ++m_printed)
        m_output.reportLine(m_lines[m_printed].text, m_lines[m_printed].colour);
}

void ConsoleDialog::ReportLine(std::string_view text, ReportColour colour) {
    m_lines.push_back({std::string(text), colour});
    printSettled();
    drawBar();
}

void ConsoleDialog::ReplaceReportLine(std::string_view text, ReportColour colour) {
    if (m_lines.size() > m_printed) m_lines.pop_back();
    ReportLine(text, colour);
}

void ConsoleDialog::setGauge(int minimum, int maximum, int progress) {
    m_minimum = minimum;
    m_maximum = maximum;
    m_progress = progress;
    drawBar();
}

void ConsoleDialog::clearBar() {
    if (!m_barShown) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_barShown = false;
}

void ConsoleDialog::drawBar() {
    if (!m_progressBar || !m_open) return;
    const long long span = static_cast<long long>(m_maximum) - m_minimum;
    const int percent = span > 0 ? static_cast<int>((static_cast<long long>(m_progress) - m_minimum) * 100 / span) : 0;
    const bool titleChanged = m_printed < m_lines.size();
    if (percent == m_lastPercent && m_barShown && !titleChanged) return;
    m_lastPercent = percent;
    const int filled = percent * kBarWidth / 100;
    std::string bar = "\r\033[K[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] " +
                      std::to_string(percent) + "%";
    if (!m_lines.empty()) bar += " " + cp1251::toUtf8(m_lines.back().text);
    std::fputs(bar.c_str(), stderr);
    std::fflush(stderr);
    m_barShown = true;
}
