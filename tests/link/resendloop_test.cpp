// The resend loop on its own: how many sends an answer sequence costs and
// what ends the loop.

#include "link/resendloop.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

const AwaitedAnswer kResend{"RequestSE", {}, {}, false};
const AwaitedAnswer kDone{"YesCommand", {}, {}, false};
const AwaitedAnswer kSilent{{}, {}, "no answer", false};
const AwaitedAnswer kCancel{{}, {}, {}, true};

// The first send may be followed by three more, each after a "RequestSE". A fourth "RequestSE"
// ends the loop and is itself returned as the answer, with resendsSpent set.
TEST(ResendLoop, SendsAgainOnlyForRequestSE) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> sends;  // each send's result, in order
        std::vector<AwaitedAnswer> answers;
        int sent;  // sends tried
        std::uint8_t sendResult;
        // Empty when the last send failed: the "RequestSE" that led to that send is not handed on.
        AwaitedAnswer answer;
        bool resendsSpent;
    } cases[] = {
        {"answered at once", {kSent}, {kDone}, 1, kSent, kDone, false},
        {"three resends", {kSent, kSent, kSent, kSent}, {kResend, kResend, kResend, kDone}, 4, kSent, kDone, false},
        {"asked once more after the last", {kSent, kSent, kSent, kSent}, {kResend, kResend, kResend, kResend}, 4,
         kSent, kResend, true},
        {"a resend that fails", {kSent, kSendPortClosed}, {kResend}, 2, kSendPortClosed, {}, false},
        {"a wait's error is not resent", {kSent}, {kSilent}, 1, kSent, kSilent, false},
        {"a cancel is not resent", {kSent}, {kCancel}, 1, kSent, kCancel, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::deque<std::uint8_t> sends(c.sends.begin(), c.sends.end());
        std::deque<AwaitedAnswer> answers(c.answers.begin(), c.answers.end());
        int sent = 0;
        const ResendOutcome out = sendWithResends(
            [&] {
                // Counted before the result is known, so a failed send counts too: the row with a
                // closed port expects 2.
                ++sent;
                // A loop that sends more often than the row allows gets a failure here, which ends
                // it and shows up in the count, where front() on an empty deque would be
                // undefined. The braces keep both returns of type std::uint8_t, as the lambda's
                // deduced return type requires.
                if (sends.empty()) return std::uint8_t{kSendFailure};
                const std::uint8_t result = sends.front();
                sends.pop_front();
                return result;
            },
            [&] {
                // An extra wait gets an error answer, which is not resent, so the loop still ends.
                if (answers.empty()) return kSilent;
                AwaitedAnswer answer = answers.front();
                answers.pop_front();
                return answer;
            });
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(out.sendResult, c.sendResult);
        EXPECT_EQ(out.answer.mnemonic, c.answer.mnemonic);
        EXPECT_EQ(out.answer.error, c.answer.error);
        EXPECT_EQ(out.answer.userAbort, c.answer.userAbort);
        EXPECT_EQ(out.resendsSpent, c.resendsSpent);
    }
}

}  // namespace
