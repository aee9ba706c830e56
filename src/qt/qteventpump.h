#pragma once
// Lets Qt handle pending events (cancel clicks, repaints, timers) during a
// wait for the device.

#include "link/eventpump.h"

class QtEventPump : public EventPump {
public:
    void processEvents() override;
    void waitForEvents() override;
};
