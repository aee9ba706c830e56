#pragma once
// The device answers "RequestSE" to a frame it could not read (a byte spoilt
// on the line, a checksum that does not add up) and drops the frame; the
// host then sends the same request again. A request the device still cannot
// read after kMaxResends resends points at the line, not at bad luck.

#include <cstdint>
#include <functional>

#include "link/devicelink.h"

inline constexpr int kMaxResends = 3;

struct ResendOutcome {
    // The answer that ended the exchange; empty when a send failed.
    AwaitedAnswer answer;
    // The result of the send that failed, kSent when none did.
    std::uint8_t sendResult = kSent;
    // The device asked again after the last resend; answer is that
    // "RequestSE".
    bool resendsSpent = false;
};

// Sends with send and waits with await, sending again each time the answer
// is "RequestSE", at most kMaxResends times. Ends at the first answer of
// another kind (a wait's error and a cancel included), at a send that fails
// (nothing awaited then), or at a "RequestSE" after the last resend. How a
// send or a wait treats the flags and the clock is theirs to decide.
ResendOutcome sendWithResends(const std::function<std::uint8_t()>& send, const std::function<AwaitedAnswer()>& await);
