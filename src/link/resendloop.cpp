/*
 * Repeats one send-and-wait exchange for as long as the device asks for it.
 */
#include "link/resendloop.h"

ResendOutcome sendWithResends(const std::function<std::uint8_t()>& send, const std::function<AwaitedAnswer()>& await) {
    for (int resent = 0;; ++resent) {
        ResendOutcome out;
        out.sendResult = send();
        if (out.sendResult != kSent) return out;
        out.answer = await();
        if (out.answer.mnemonic != "RequestSE") return out;
        // Tested after the answer: three resends make four sends at most.
        if (resent == kMaxResends) {
            out.resendsSpent = true;
            return out;
        }
    }
}
