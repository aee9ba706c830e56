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

// A detection names the chips the device ID read belongs to:
// "Код устройства 0427: PIC18/PIC18F452, PIC18/PIC18F4539."
inline constexpr std::string_view kDeviceIdOf = "Код устройства "_w;
inline constexpr std::string_view kNoChipWithId = ": в базе нет микросхемы с таким кодом."_w;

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

// "Ошибка! Неверный тип микросхемы: код устройства 0E23, у PIC12F675 - 0FC0."
inline constexpr std::string_view kWrongChip = "Ошибка! Неверный тип микросхемы: код устройства "_w;
inline constexpr std::string_view kWrongChipExpected = ", у "_w;
// After it, the chips of the database that have the code read.
inline constexpr std::string_view kWrongChipIs = " Такой код у "_w;

// The calibration word: "Калибровочное слово 0003FF: 3480." and its fates.
inline constexpr std::string_view kCalibrationWord = "Калибровочное слово "_w;
inline constexpr std::string_view kCalibrationToImage = " (перенесено в образ)."_w;
inline constexpr std::string_view kCalibrationReplaced = ", заменяется словом образа "_w;
inline constexpr std::string_view kCalibrationErased = " стёрто в микросхеме: сохранять нечего."_w;
inline constexpr std::string_view kCalibrationRefused =
    ". Слово образа отличается: "_w;
inline constexpr std::string_view kCalibrationNotAllowed = "Замена калибровочного слова не разрешена."_w;
inline constexpr std::string_view kCalibrationLost = "Ошибка! Калибровочное слово "_w;
inline constexpr std::string_view kCalibrationLostRead = " не сохранено: прочитано "_w;
inline constexpr std::string_view kCalibrationUnread = " не прочитано."_w;
// The factory's words written back after an erase, from the job's own words.
inline constexpr std::string_view kOwnWordsTitle = "Восстановление заводских слов."_w;
inline constexpr std::string_view kOwnWordsDone = "Восстановление заводских слов - Норма."_w;
// The factory's bits of a configuration word: "Заводские биты слова
// конфигурации 002007 (маска 3000): 1000." and their loss.
inline constexpr std::string_view kFactoryBits = "Заводские биты слова конфигурации "_w;
inline constexpr std::string_view kFactoryBitsMask = " (маска "_w;
inline constexpr std::string_view kFactoryBitsLost = "Ошибка! Заводские биты слова конфигурации "_w;
inline constexpr std::string_view kFactoryBitsLostRead = " не сохранены: прочитано "_w;
// The question before an image's word replaces the chip's.
inline constexpr std::string_view kCalibrationQuestion = "Слово образа "_w;
inline constexpr std::string_view kCalibrationQuestionChip = " заменит калибровочное слово микросхемы "_w;
inline constexpr std::string_view kCalibrationQuestionEnd =
    ").\rБез своего калибровочного слова внутренний генератор микросхемы уходит от номинальной частоты."
    "\rЗаменить?"_w;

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
