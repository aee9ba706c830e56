#pragma once
// The report lines of the device steps and the jobs (Windows-1251).

#include <string_view>

#include "text/cp1251.h"

namespace opstext {
// Step results.
inline constexpr std::string_view kNormal = " - Норма."_w;
inline constexpr std::string_view kAlgorithm = "Ошибка! Нарушение алгоритма."_w;
// The loops' own wording, unlike the link's "Неисправность канала связи".
inline constexpr std::string_view kChannelFaulty = "Ошибка! Неисправен канал связи."_w;

inline constexpr std::string_view kInitTitle = "Инициализация внешнего устройства."_w;
inline constexpr std::string_view kInitDone = "Инициализация внешнего устройства - Норма."_w;

inline constexpr std::string_view kProgError = "Ошибка программирования: "_w;
// A fail-fast check names the first word that differs:
// "Первое расхождение: 000123, ожидалось 3FFF, прочитано 0000."
inline constexpr std::string_view kFirstDifference = "Первое расхождение: "_w;
inline constexpr std::string_view kExpected = ", ожидалось "_w;
inline constexpr std::string_view kRead = ", прочитано "_w;
// After an area's " - Норма." when only its used blocks went out.
inline constexpr std::string_view kBlocksSkipped = " Пропущено пустых блоков: "_w;
inline constexpr std::string_view kReadError = "Ошибка чтения микросхемы: "_w;
inline constexpr std::string_view kWrongChipData = "Данные не соответствуют типу выбранной м/с."_w;
inline constexpr std::string_view kProcessingError = "Непредвиденная ошибка при обработке данных"_w;
inline constexpr std::string_view kChipSilent = "Ошибка! Микросхема не отвечает."_w;
// After a failed verify of a configuration that protects the chip; the
// fields and their options follow.
inline constexpr std::string_view kProtectionLikely =
    "Вероятная причина: микросхема защищена от чтения ("_w;

// The question before programming such a configuration: the fields and
// their options come between the two parts.
inline constexpr std::string_view kProtectionQuestion = "Конфигурация включает защиту микросхемы: "_w;
inline constexpr std::string_view kProtectionConsequence =
    ".\rЗащищённую микросхему нельзя прочитать и верифицировать, снять защиту можно только стиранием."
    "\rПрограммировать с защитой?"_w;

inline constexpr std::string_view kVersionTitle = "Определение текущей версии ВУ."_w;
inline constexpr std::string_view kVersion = "Текущая версия ВУ: "_w;
inline constexpr std::string_view kVersionUnknown = "Текущая версия ВУ: ?\?/?\?"_w;
inline constexpr std::string_view kUpgradeTitle = "Обновление программы внешнего устройства."_w;
inline constexpr std::string_view kUpgradeDone = "Обновление программы внешнего устройства - Норма."_w;
inline constexpr std::string_view kUpgradeError = "Ошибка программирования микросхемы по адресу: "_w;

// Job ends.
inline constexpr std::string_view kJobDone = "Задание выполнено."_w;
inline constexpr std::string_view kJobCancelled = "Задание прервано пользователем."_w;
inline constexpr std::string_view kJobStopped = "Задание прервано."_w;
// The blank-check job has always worded it so.
inline constexpr std::string_view kBlankJobStopped = "Задание перервано."_w;
inline constexpr std::string_view kConfirm = "Подтвердите выбор действия."_w;
}  // namespace opstext
