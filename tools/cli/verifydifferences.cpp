#include "verifydifferences.h"

#include <QJsonObject>

#include "chipsession.h"
#include "text/hextext.h"

QJsonArray verifyDifferences(ChipSession& session, int limit) {
    QJsonArray out;
    for (const ChipSession::NamedArea& named : session.comparedAreas()) {
        if (named.area == nullptr) continue;
        const TMyHexArea& area = *named.area;
        const std::int32_t count = std::min(area.image().count(), area.reference().count());
        for (std::int32_t k = 0; k < count && out.size() < limit; ++k) {
            const std::uint16_t expected = area.image().data()[k];
            const std::uint16_t read = area.reference().data()[k];
            if (expected == read) continue;
            const auto address = static_cast<std::uint32_t>(area.start()) + static_cast<std::uint32_t>(k);
            out.append(QJsonObject{{QStringLiteral("area"), QString::fromLatin1(named.name)},
                                   {QStringLiteral("address"), QString::fromStdString(ValueToHex(address, 6))},
                                   {QStringLiteral("expected"), QString::fromStdString(ValueToHex(expected, 4))},
                                   {QStringLiteral("read"), QString::fromStdString(ValueToHex(read, 4))}});
        }
    }
    return out;
}
