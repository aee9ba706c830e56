#pragma once
// The event pump of the command line's link waits: Qt's events, and the
// operator's interrupt turned into the link's abort flag, as the job
// dialog's "Отмена" raises it. The flag stands for one round: the wait that
// meets it ends on it, and the "stop" the job then sends must not be taken
// back from the line as a write the operator no longer wants (the port
// drops unsent bytes of a write given up). The job itself stops at its next
// step on the operator's turns, which keep the interrupt.

#include "link/eventpump.h"
#include "qt/qteventpump.h"

struct LinkFlags;

class ConsolePump final : public EventPump {
public:
    // The flags of the open link; none (null) before the port is open.
    void watch(LinkFlags* flags) { m_flags = flags; }

    void processEvents() override;

private:
    QtEventPump m_qt;
    LinkFlags* m_flags = nullptr;
    bool m_raised = false;
    // The flag was raised on the last round and is still to be lowered.
    bool m_standing = false;
};
