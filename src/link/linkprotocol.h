#pragma once
// Wire constants of the link to the programmer device: the function codes of
// the frames, named after the mnemonics the device firmware uses, and the two
// tables that map mnemonics to codes (requests) and codes to mnemonics
// (answers).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace linkcode {
// Requests of the host.
inline constexpr std::uint8_t kInit = 0x01;
inline constexpr std::uint8_t kSetRis = 0x03;
inline constexpr std::uint8_t kSetPort = 0x04;
inline constexpr std::uint8_t kUpGrade = 0x20;
inline constexpr std::uint8_t kProg = 0x21;
inline constexpr std::uint8_t kRead = 0x22;
inline constexpr std::uint8_t kContinue = 0x24;
inline constexpr std::uint8_t kRequestVers = 0x50;
// "Function" N is kFunction + N, N from 0 to kLastFunction.
inline constexpr std::uint8_t kFunction = 0xA0;
inline constexpr std::uint8_t kLastFunction = 15;

// Codes that mean the same in both directions.
inline constexpr std::uint8_t kData = 0x10;
inline constexpr std::uint8_t kStop = 0x23;
inline constexpr std::uint8_t kYesPrm = 0x30;
inline constexpr std::uint8_t kRequestData = 0x31;
inline constexpr std::uint8_t kYesCommand = 0x32;
inline constexpr std::uint8_t kYesWork = 0x33;
inline constexpr std::uint8_t kRequestSE = 0x34;
inline constexpr std::uint8_t kErrorF = 0x40;
inline constexpr std::uint8_t kTest = 0x52;
inline constexpr std::uint8_t kTestMir = 0x53;

// Answers of the device.
inline constexpr std::uint8_t kErrorRead = 0x41;
inline constexpr std::uint8_t kErrorWrite = 0x42;
inline constexpr std::uint8_t kErrorChip = 0x43;
inline constexpr std::uint8_t kVersion = 0x51;
}  // namespace linkcode

// What a request carries besides its code.
enum class RequestData : std::uint8_t {
    kNone,      // nothing; the caller's data are ignored
    kCaller,    // the caller's hex text, checked against the row's digit limits
    kFixed03,   // the one byte 03
    kInitData,  // the current chip's parameters
};

struct RequestRow {
    std::string_view mnemonic;  // lower case, as looked up
    std::uint8_t code;
    bool hasFrame;  // "numberqor" is known but sends nothing
    RequestData data;
    std::size_t minDigits;
    std::size_t maxDigits;
};

struct AnswerRow {
    std::uint8_t code;
    std::string_view mnemonic;
};

// The request "function" N is not in the table: its row is made by
// functionRequest.
inline constexpr std::string_view kFunctionMnemonic = "function";

std::span<const RequestRow> requestTable();
std::span<const AnswerRow> answerTable();

// Lower-case mnemonic to its row; "function" + N is not found here.
const RequestRow* findRequest(std::string_view lowerMnemonic);
// Code to its row, "function" N included.
std::optional<RequestRow> findRequestByCode(std::uint8_t code);
RequestRow functionRequest(std::uint8_t number);
// The answer's mnemonic, or an empty view for an unknown code.
std::string_view answerMnemonic(std::uint8_t code);
