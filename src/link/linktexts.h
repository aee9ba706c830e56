#pragma once
// The link's messages to the operator, as the job report and the channel
// test show them (Windows-1251).

#include <string_view>

#include "text/cp1251.h"

namespace linktext {
inline constexpr std::string_view kWrongMnemonic = "Ошибка! Неправильно указана мнемоника СЕ"_w;
inline constexpr std::string_view kSendUnexpected = "Непредвидинная ошибка при передачи СЕ."_w;
inline constexpr std::string_view kSendPortClosed = "Передача невозможна! Закрыт COM-порт."_w;
inline constexpr std::string_view kWrongData = "Ошибка! Неправильно передоставленны данные для передачи."_w;
inline constexpr std::string_view kNoAnswer = "Ошибка! Внешнее устройство не отвечает."_w;
inline constexpr std::string_view kChannelFault = "Ошибка! Неисправность канала связи."_w;
inline constexpr std::string_view kReceivePortClosed = "Прием невозможен! Закрыт COM-порт."_w;
inline constexpr std::string_view kReceiveUnexpected = "Непредвидинная ошибка при приеме СЕ."_w;

// Prefixes of the debug log lines: sent and received.
inline constexpr std::string_view kLogSent = "прд: "_w;
inline constexpr std::string_view kLogReceived = "прм: "_w;
// Level 2 adds the function code and the data.
inline constexpr std::string_view kLogCode = "к.ф.="_w;
inline constexpr std::string_view kLogData = " д="_w;
}  // namespace linktext
