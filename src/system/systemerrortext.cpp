/*
 * Gives an errno number a short Russian text and finds the number behind one of the C library's
 * own texts. The first direction searches a fixed table and falls back on strerror. The second
 * never looks at the table: it compares with strerror's answers, so the Russian texts made here do
 * not lead back to a number.
 */
#include "system/systemerrortext.h"

#include <cerrno>
#include <cstring>
#include <iterator>

#include "text/cp1251.h"

namespace {
struct ErrorText {
    int error;
    std::string_view text;
};

// On Linux EWOULDBLOCK is EAGAIN and ENOTSUP is EOPNOTSUPP: one row each.
const ErrorText kErrorTexts[] = {
    {EAGAIN, "ресурс временно недоступен"_w},
    {EBUSY, "устройство занято"_w},
    {EACCES, "доступ запрещён"_w},
    {EPERM, "операция не разрешена"_w},
    {ENOENT, "нет такого файла или устройства"_w},
    {ENODEV, "нет такого устройства"_w},
    {ENXIO, "нет такого устройства или адреса"_w},
    {EIO, "ошибка ввода-вывода"_w},
    {EINTR, "системный вызов прерван"_w},
    {ETIMEDOUT, "время ожидания истекло"_w},
    {EBADF, "неверный дескриптор файла"_w},
    {ENOTTY, "устройство не является терминалом"_w},
    {EINVAL, "недопустимый параметр"_w},
    {EPIPE, "канал разорван"_w},
    {EHOSTDOWN, "удалённое устройство выключено"_w},
    {ENOMEM, "недостаточно памяти"_w},
    {ENOSPC, "на устройстве нет свободного места"_w},
    {EROFS, "файловая система только для чтения"_w},
    {EMFILE, "слишком много открытых файлов"_w},
    {ENFILE, "слишком много открытых файлов в системе"_w},
    {ENOLCK, "нет свободных блокировок"_w},
    {EDEADLK, "взаимная блокировка предотвращена"_w},
    {ELOOP, "слишком много уровней символьных ссылок"_w},
    {ENAMETOOLONG, "слишком длинное имя файла"_w},
    {ENOTDIR, "часть пути не является каталогом"_w},
    {EISDIR, "это каталог"_w},
    {EOPNOTSUPP, "операция не поддерживается"_w},
    {EPROTO, "ошибка протокола"_w},
    {ESHUTDOWN, "передача после отключения невозможна"_w},
    {ECONNRESET, "соединение сброшено"_w},
};

// Numbers the C library has texts for; Linux stops below 134.
constexpr int kLastErrorNumber = 200;
}  // namespace

// The search is linear and the first matching row wins, so a second row for one number would never
// be reached.
std::string systemErrorText(int error) {
    for (const ErrorText& row : kErrorTexts)
        if (row.error == error) return std::string(row.text);
    // strerror may reuse its buffer on a later call, so its text is copied into a string at once.
    return std::string(std::strerror(error)) + " (errno " + std::to_string(error) + ")";
}

std::optional<int> systemErrorNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // Starts at 1 because 0 means no error. Both sides come from strerror in this process, so the
    // match holds only while the text was made under the same message language.
    for (int error = 1; error <= kLastErrorNumber; ++error)
        if (text == std::strerror(error)) return error;
    return std::nullopt;
}
