#pragma once
// Lets the user interface handle what is pending (repaints, the cancel
// buttons) while the link waits for the device; the only place a cancel
// click can act during a job.

class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void processEvents() = 0;
};
