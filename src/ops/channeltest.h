#pragma once
// The direct and mirror tests of the serial channel to the device: one test
// frame with a chosen pattern again and again, each answer checked. The
// direct test expects the pattern back unchanged in a "Test" answer, the
// mirror test every byte inverted in a "TestMir" answer. A pass waits for
// its answer before the next frame goes out, so the device sets the pace.
// Runs on the user-interface thread; a cancel click counts during a wait.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/cp1251.h"

class DeviceLink;

// In the order of the dialog's list.
enum class ChannelTestKind : std::uint8_t { kDirect = 0, kMirror = 1, kQorPanel = 2 };

namespace channeltext {
inline constexpr std::string_view kDirectTitle = "Прямое тестирование канала."_w;
inline constexpr std::string_view kMirrorTitle = "Зеркальное тестирование канала."_w;
inline constexpr std::string_view kPatternFieldError = "Ошибка в предоставлении данных в поле \"Поле данных\"."_w;
inline constexpr std::string_view kCountFieldError = "Ошибка в предоставлении данных в поле \"Количество СЕ\"."_w;
inline constexpr std::string_view kPortClosed = "Невозможно открыть COM-порт."_w;
inline constexpr std::string_view kSendUnexpected = "Непредвиденная ошибка при передаче СЕ."_w;
inline constexpr std::string_view kNoAnswer = "Нет приема СЕ от внешнего устройства."_w;
inline constexpr std::string_view kBadFormat = "Принята СЕ неправильного формата."_w;
inline constexpr std::string_view kNotInProcedure = "Принятая СЕ не соответствует алгоритму."_w;
inline constexpr std::string_view kReceiveUnexpected = "Непредвиденная ошибка при приеме СЕ."_w;
inline constexpr std::string_view kWrongData = "Приняты неправильные данные."_w;
inline constexpr std::string_view kStopped = "Выполнение теста остановлено."_w;
inline constexpr std::string_view kCancelled = "Выполнение теста прервано пользователем."_w;
inline constexpr std::string_view kPassed = "Тестирование завершено. Норма."_w;
// The panel's exchange is not defined, so its test sends nothing; the line
// says so instead of looking like a pass.
inline constexpr std::string_view kQorPanelNotDefined =
    "Тестирование Qor-панели не выполнено: обмен с панелью не определен."_w;
}  // namespace channeltext

// Where a test reports: its message lines (black, or red for a failure) and
// its progress, passes done out of the frame count.
class ChannelTestSink {
public:
    virtual ~ChannelTestSink() = default;
    virtual void message(std::string_view text, bool red) = 0;
    virtual void progress(int position, int maximum) = 0;
};

// The fields of the dialog, checked before anything is sent.
struct ChannelTestFields {
    std::string pattern;      // hex, either case, at most a test frame's digits
    std::uint32_t count = 0;  // frames, at least 1
};

// The checked fields, or the field's error text. The pattern must be pairs
// of hex digits (an empty pattern passes: frames without data), no more
// than a test frame carries (the device's 64-byte test buffer), so that a
// pattern nothing could send is the operator's to mend before the test
// starts. The count must be a decimal number from 1 to 4294967295; 0 would
// never reach its last pass, and a longer number is refused rather than
// wrapped round to some other count. The panel test checks nothing.
struct ChannelTestCheck {
    std::optional<ChannelTestFields> fields;
    std::string error;
};
ChannelTestCheck CheckChannelTestFields(ChannelTestKind kind, std::string_view pattern, std::string_view countText);

// The data a mirror answer must carry: each byte of the pattern inverted,
// upper-case hex ("55aa00" gives "AA55FF"). The pattern must be pairs of hex
// digits.
std::string MirrorData(std::string_view pattern);

enum class ChannelTestOutcome : std::uint8_t { kPassed, kFailed, kCancelled, kNotRun };

// Discards what the device sent before, then runs the test with checked
// fields and writes its lines to sink. The panel test only discards input
// and reports that it has nothing to send (kNotRun). When an earlier wait
// left an answer owed, the link first waits it out (Resynchronise), so a
// late answer is not taken for the first pass's. A cancel before the first
// frame ends the test at once (kCancelled).
ChannelTestOutcome RunChannelTest(DeviceLink& link, ChannelTestKind kind, const ChannelTestFields& fields,
                                  ChannelTestSink& sink);
