#pragma once
// The real clock behind the answer time-out.

#include "link/linkclock.h"

class SteadyLinkClock : public LinkClock {
public:
    std::int64_t nowMs() override;
};
