/*
 * Holds the request and answer tables and the lookups over them. Requests are found by mnemonic
 * when something is to be sent, or by code when only the code is known; answers are found by code
 * alone. The sixteen "function" requests have no rows: functionRequest computes theirs, and
 * findRequestByCode falls back on it for their range.
 */
#include "link/linkprotocol.h"

#include <array>

namespace {
using namespace linkcode;

// 12 digits are the 6 bytes the device's "setris" and "setport" expect; 128
// digits (64 bytes) are the test buffer of its firmware.
constexpr std::size_t kAny = 2 * 251;
// Only the kCaller rows narrow the digit limits. CheckChannelTestFields takes its longest pattern
// from the "test" and "testmir" rows, so changing 128 there changes what the channel test accepts.
constexpr std::array kRequests = {
    RequestRow{"init", kInit, true, RequestData::kInitData, 0, kAny},
    RequestRow{"numberqor", 0, false, RequestData::kNone, 0, kAny},
    RequestRow{"setris", kSetRis, true, RequestData::kCaller, 12, 12},
    RequestRow{"setport", kSetPort, true, RequestData::kCaller, 12, 12},
    RequestRow{"upgrade", kUpGrade, true, RequestData::kNone, 0, kAny},
    RequestRow{"prog", kProg, true, RequestData::kNone, 0, kAny},
    RequestRow{"read", kRead, true, RequestData::kNone, 0, kAny},
    RequestRow{"stop", kStop, true, RequestData::kNone, 0, kAny},
    RequestRow{"continue", kContinue, true, RequestData::kFixed03, 0, kAny},
    RequestRow{"yesprm", kYesPrm, true, RequestData::kNone, 0, kAny},
    RequestRow{"requestdata", kRequestData, true, RequestData::kNone, 0, kAny},
    RequestRow{"yescommand", kYesCommand, true, RequestData::kNone, 0, kAny},
    RequestRow{"yeswork", kYesWork, true, RequestData::kNone, 0, kAny},
    RequestRow{"requestse", kRequestSE, true, RequestData::kNone, 0, kAny},
    RequestRow{"errorf", kErrorF, true, RequestData::kNone, 0, kAny},
    RequestRow{"requestvers", kRequestVers, true, RequestData::kNone, 0, kAny},
    RequestRow{"test", kTest, true, RequestData::kCaller, 0, 128},
    RequestRow{"testmir", kTestMir, true, RequestData::kCaller, 0, 128},
};

// Keep the capitals: sendWithResends compares an answer's mnemonic with "RequestSE",
// RunChannelTest with "Test" or "TestMir".
constexpr std::array kAnswers = {
    AnswerRow{kData, "Data"},
    AnswerRow{kStop, "Stop"},
    AnswerRow{kYesPrm, "YesPrm"},
    AnswerRow{kRequestData, "RequestData"},
    AnswerRow{kYesCommand, "YesCommand"},
    AnswerRow{kYesWork, "YesWork"},
    AnswerRow{kRequestSE, "RequestSE"},
    AnswerRow{kErrorF, "ErrorF"},
    AnswerRow{kErrorRead, "ErrorRead"},
    AnswerRow{kErrorWrite, "ErrorWrite"},
    AnswerRow{kErrorChip, "ErrorChip"},
    AnswerRow{kVersion, "Version"},
    AnswerRow{kTest, "Test"},
    AnswerRow{kTestMir, "TestMir"},
};
}  // namespace

std::span<const RequestRow> requestTable() { return kRequests; }
std::span<const AnswerRow> answerTable() { return kAnswers; }

// The comparison is exact, so the caller lowers the case first. The pointer leads into the static
// table and stays valid.
const RequestRow* findRequest(std::string_view lowerMnemonic) {
    for (const RequestRow& row : kRequests)
        if (row.mnemonic == lowerMnemonic) return &row;
    return nullptr;
}

// The caller keeps number within 0 to kLastFunction; it is not checked here.
RequestRow functionRequest(std::uint8_t number) {
    return {kFunctionMnemonic, static_cast<std::uint8_t>(kFunction + number), true, RequestData::kNone, 0, kAny};
}

std::optional<RequestRow> findRequestByCode(std::uint8_t code) {
    // Codes 0xA0 to 0xAF: 0xA5 gives the row of function 5.
    if (code >= kFunction && code <= kFunction + kLastFunction) return functionRequest(code - kFunction);
    // Without the hasFrame test, code 0 would find "numberqor", which is never sent.
    for (const RequestRow& row : kRequests)
        if (row.hasFrame && row.code == code) return row;
    return std::nullopt;
}

std::string_view answerMnemonic(std::uint8_t code) {
    for (const AnswerRow& row : kAnswers)
        if (row.code == code) return row.mnemonic;
    return {};
}
