#pragma once
// Lets the user interface handle what is pending (repaints, the cancel
// buttons) while the link waits for the device; the only place a cancel
// click can act during a job.

class EventPump {
public:
    virtual ~EventPump() = default;
    // Handles what is pending and returns at once.
    virtual void processEvents() = 0;
    // Sleeps until there is something to handle, then handles it: for waits
    // that only the operator (or a timer) can end, which must not spin.
    virtual void waitForEvents() { processEvents(); }
};
