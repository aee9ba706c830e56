#include "qt/qtext.h"

#include <QList>

#include "text/cp1251.h"

QString toQString(std::string_view cp1251Text) {
    const std::string utf8 = cp1251::toUtf8(cp1251Text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::optional<std::string> fromQString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return cp1251::fromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

std::string fromQStringLossy(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const char32_t cp : text.toUcs4()) {
        const int byte = cp1251::byteOf(cp);
        bytes += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return bytes;
}

QString toQMessage(std::string_view cp1251Text) {
    QString text = toQString(cp1251Text);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
