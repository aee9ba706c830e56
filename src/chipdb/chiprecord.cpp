/*
 * Converts chip records between typed fields and their fixed-size byte block, and checks that a
 * record's memory areas fit the address range. One template, walkFields, lists the fields with
 * their offsets; fromBytes runs it with a Reader and toBytes with a Writer, so both directions
 * follow the same layout. keyOf bypasses the walk and views the two names directly in the caller's
 * bytes. areaError works on the typed fields and reports the first area whose size or end is out
 * of range.
 */
#include "chipdb/chiprecord.h"

#include <algorithm>

#include "text/cp1251.h"
#include "text/hextext.h"

namespace {

using namespace chiplayout;

// A length byte beyond the capacity is read as the capacity, so a damaged
// record never lends characters from the next field.
std::string_view storedText(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t capacity) {
    // The length byte sits at `at` and the characters follow it. The result points into `bytes`,
    // which must reach at + 1 + capacity: for the group name that is 41 + 1 + 40 = 82, exactly
    // kKeySize.
    const std::size_t length = std::min<std::size_t>(bytes[at], capacity);
    return {reinterpret_cast<const char*>(bytes.data() + at + 1), length};
}

// The field walk below is shared by the reader and the writer, so the layout
// is written down once.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t, ChipRecord::kSize> bytes) : m_bytes(bytes) {}

    void u8(std::size_t at, std::uint8_t& v) const { v = m_bytes[at]; }
    void u16(std::size_t at, std::uint16_t& v) const {
        // The low byte comes first: bytes 34h 12h read as 1234h.
        v = static_cast<std::uint16_t>(m_bytes[at] | (m_bytes[at + 1] << 8));
    }
    void u32(std::size_t at, std::uint32_t& v) const {
        // Each byte is widened before shifting, because a plain byte promotes to signed int, and
        // 80h or more shifted by 24 would reach its sign bit.
        v = static_cast<std::uint32_t>(m_bytes[at]) | static_cast<std::uint32_t>(m_bytes[at + 1]) << 8 |
            static_cast<std::uint32_t>(m_bytes[at + 2]) << 16 | static_cast<std::uint32_t>(m_bytes[at + 3]) << 24;
    }
    void text(std::size_t at, std::size_t capacity, std::string& v) const {
        v = storedText(m_bytes, at, capacity);
    }

private:
    std::span<const std::uint8_t, ChipRecord::kSize> m_bytes;
};

class Writer {
public:
    explicit Writer(ChipRecord::Bytes& bytes) : m_bytes(bytes) {}

    void u8(std::size_t at, std::uint8_t v) const { m_bytes[at] = v; }
    void u16(std::size_t at, std::uint16_t v) const {
        m_bytes[at] = static_cast<std::uint8_t>(v);
        m_bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    void u32(std::size_t at, std::uint32_t v) const {
        for (std::size_t i = 0; i < 4; ++i) m_bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    void text(std::size_t at, std::size_t capacity, const std::string& v) const {
        // Only the length byte and the used characters are written, so the zero tail depends on
        // the buffer that toBytes clears. The largest capacity, 180, still fits the length byte.
        const std::size_t length = std::min(v.size(), capacity);
        m_bytes[at] = static_cast<std::uint8_t>(length);
        std::copy_n(v.begin(), length, m_bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
    }

private:
    ChipRecord::Bytes& m_bytes;
};

// Record is deduced as ChipRecord for reading and as const ChipRecord for writing, so the same
// calls fill the fields in one case and leave them unchanged in the other. A field missing here
// would be neither loaded nor saved.
template <class Record, class Io>
void walkFields(Record& r, const Io& io) {
    io.text(kChipName, ChipRecord::kNameCapacity, r.ChipName);
    io.text(kGroupName, ChipRecord::kNameCapacity, r.GroupName);
    io.u8(kProgType, r.ProgType);

    io.u32(kProgStart, r.ProgStart);
    io.u32(kProgSize, r.ProgSize);
    io.u16(kProgMask, r.ProgMask);

    io.u32(kDataStart, r.DataStart);
    io.u32(kDataSize, r.DataSize);
    io.u16(kDataMask, r.DataMask);

    io.u32(kIdStart, r.IdStart);
    io.u8(kIdSize, r.IdSize);
    io.u16(kIdMask, r.IdMask);

    io.u32(kSignStart, r.SignStart);
    io.u8(kSignSize, r.SignSize);
    io.u16(kSignMask, r.SignMask);

    io.u32(kCfgStart, r.CfgStart);
    io.u8(kCfgSize, r.CfgSize);
    io.u16(kCfgMask, r.CfgMask);

    for (std::size_t k = 0; k < ChipRecord::kEditorLineCount; ++k)
        io.text(kEditorLines + k * kEditorLineStride, ChipRecord::kEditorLineCapacity, r.EditorLines[k]);
    for (std::size_t k = 0; k < ChipRecord::kFunCount; ++k)
        io.text(kFunNames + k * kFunNameStride, ChipRecord::kFunNameCapacity, r.FunNames[k]);
    for (std::size_t k = 0; k < ChipRecord::kParamCount; ++k) io.u8(kParamCodes + k, r.ParamCodes[k]);
    // The last note starts at 8064 + 15 * 181 = 10779 and its 181 bytes end exactly at 10960, the
    // record size.
    for (std::size_t k = 0; k < ChipRecord::kParamCount; ++k)
        io.text(kParamNotes + k * kParamNoteStride, ChipRecord::kParamNoteCapacity, r.ParamNotes[k]);
}

}  // namespace

ChipRecord ChipRecord::fromBytes(std::span<const std::uint8_t, kSize> bytes) {
    ChipRecord r;
    walkFields(r, Reader(bytes));
    return r;
}

ChipRecord::Bytes ChipRecord::toBytes() const {
    // Zeroing first gives the reserved bytes a fixed value, since walkFields does not touch them.
    Bytes bytes{};
    walkFields(*this, Writer(bytes));
    return bytes;
}

ChipRecord::KeyView ChipRecord::keyOf(std::span<const std::uint8_t> bytes) {
    return {storedText(bytes, kGroupName, kNameCapacity), storedText(bytes, kChipName, kNameCapacity)};
}

namespace {

struct AreaOfRecord {
    std::string_view name;
    std::uint32_t start;
    std::uint32_t size;
    bool signedSize;  // the program and data sizes are signed 32-bit numbers
};

// Needs a nonzero size, because start 0 with size 0 would wrap below zero in the end-address test.
// Returns an empty string when the area fits.
std::string areaFault(const AreaOfRecord& area) {
    std::string fault(area.name);
    fault += " (начало "_w;
    fault += ValueToHex(area.start, 6);
    fault += "h, размер "_w;
    fault += ValueToHex(area.size, 6);
    fault += "h слов) "_w;
    // This test comes first because a negative size, read as unsigned, would also exceed
    // kMaxAreaWords and get the wrong message.
    if (area.signedSize && static_cast<std::int32_t>(area.size) < 0) {
        fault += "имеет отрицательный размер."_w;
    } else if (area.size > ChipRecord::kMaxAreaWords) {
        fault += "больше "_w;
        fault += ValueToHex(ChipRecord::kMaxAreaWords, 6);
        fault += "h слов."_w;
    } else if (static_cast<std::uint64_t>(area.start) + area.size - 1 > ChipRecord::kLastWordAddress) {
        fault += "выходит за адрес "_w;
        fault += ValueToHex(ChipRecord::kLastWordAddress, 6);
        fault += "h."_w;
    } else {
        return {};
    }
    return fault;
}

}  // namespace

std::string ChipRecord::areaError() const {
    const AreaOfRecord areas[] = {
        {"Программная область"_w, ProgStart, ProgSize, true},
        {"Область данных"_w, DataStart, DataSize, true},
        {"Область идентификатора"_w, IdStart, IdSize, false},
        {"Область сигнатуры"_w, SignStart, SignSize, false},
        {"Область конфигурации"_w, CfgStart, CfgSize, false},
    };
    for (const AreaOfRecord& area : areas) {
        // Besides skipping absent areas, this keeps the precondition of areaFault.
        if (area.size == 0) continue;
        const std::string fault = areaFault(area);
        if (fault.empty()) continue;
        std::string message("Запись микросхемы \""_w);
        message += ChipName;
        message += "\" отклонена:"_w;
        message += '\r';
        message += fault;
        return message;
    }
    return {};
}
