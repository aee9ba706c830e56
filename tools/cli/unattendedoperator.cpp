#include "unattendedoperator.h"

#include "consoledialog.h"
#include "ops/jobenvironment.h"

UnattendedOperator::UnattendedOperator(EventPump& events, ConsoleDialog& dialog) : m_events(events), m_dialog(dialog) {}

void UnattendedOperator::processEvents() { m_events.processEvents(); }

void UnattendedOperator::waitForEvents() {
    m_events.processEvents();
    if (m_flags == nullptr) return;
    if (m_dialog.startOffered() && m_startGivenIn != m_dialog.openings()) {
        m_startGivenIn = m_dialog.openings();
        m_flags->JobStartFlag = 1;
        return;
    }
    if (m_dialog.autoCloseRunning()) {
        m_flags->AutoCloseFlag = 1;
        return;
    }
    m_flags->JobCancelFlag = 1;
}
