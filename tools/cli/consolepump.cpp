#include "consolepump.h"

#include "interrupts.h"
#include "link/linkflags.h"

void ConsolePump::processEvents() {
    m_qt.processEvents();
    if (m_flags == nullptr) return;
    // Every wait looks at the flag right after a round, so the one that
    // met it has seen it by now.
    if (m_standing) {
        m_standing = false;
        m_flags->LinkAbortFlag = 0;
    }
    if (m_raised || interrupts::received() == 0) return;
    m_raised = true;
    m_standing = true;
    m_flags->LinkAbortFlag = 1;
    interrupts::endOnNext();
}
