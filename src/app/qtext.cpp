#include "app/qtext.h"

#include "image/cp1251.h"

QString toQString(std::string_view cp1251Text) {
    const std::string utf8 = cp1251::toUtf8(cp1251Text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::optional<std::string> fromQString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return cp1251::fromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}
