#include "jobverdict.h"

#include <string_view>

#include "link/linktexts.h"
#include "ops/opstexts.h"

namespace {
constexpr std::string_view kLinkFailures[] = {
    linktext::kSendUnexpected, linktext::kSendPortClosed, linktext::kNoAnswer,         linktext::kChannelFault,
    linktext::kReceivePortClosed, linktext::kReceiveUnexpected, opstext::kChannelFaulty,
};
}  // namespace

ExitCode jobVerdict(const std::vector<ConsoleDialog::Line>& report) {
    if (!report.empty() && report.back().text == opstext::kJobDone) return ExitCode::kDone;
    for (const ConsoleDialog::Line& line : report) {
        if (line.colour != ReportColour::kRed) continue;
        for (const std::string_view failure : kLinkFailures)
            if (line.text.find(failure) != std::string::npos) return ExitCode::kLinkFailure;
    }
    return ExitCode::kChipFailed;
}
