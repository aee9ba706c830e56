#pragma once
// Stands in for the person at the job dialog. The job runner waits for a
// button only through EventPump::waitForEvents (the link's own waits use
// processEvents), so that is where this answers: "start" once per opened
// dialog while the start button is offered, "Отмена" for every other wait,
// the end of a job included. A job therefore runs exactly as in the window
// and closes at once when it is over; a job that would ask again (the
// operator's own job) runs once.

#include "link/eventpump.h"

struct JobFlags;
class ConsoleDialog;

class UnattendedOperator : public EventPump {
public:
    UnattendedOperator(EventPump& events, ConsoleDialog& dialog);

    // The flags of the job environment answered; none until set.
    void setFlags(JobFlags* flags) { m_flags = flags; }

    void processEvents() override;
    void waitForEvents() override;

private:
    EventPump& m_events;
    ConsoleDialog& m_dialog;
    JobFlags* m_flags = nullptr;
    // The dialog opening whose start has been answered.
    int m_startGivenIn = -1;
};
