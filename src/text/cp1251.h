#pragma once
// Windows-1251 is the single-byte code page every text of this program is
// stored in (chip database, state file, messages). The core keeps texts as
// such byte strings; these helpers convert at the edges: UTF-8 for the GUI and
// for file names on this platform.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace cp1251 {

// Unicode code points of the bytes 0x80..0xFF. Byte 0x98 has no character in
// the code page; it maps to U+0098 so that every byte survives a round trip.
inline constexpr std::array<char32_t, 128> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// The byte for a code point, or -1 when the code page has none.
constexpr int byteOf(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    if (cp >= 0x0410 && cp <= 0x044F) return static_cast<int>(cp - 0x0410 + 0xC0);
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i)
        if (kUpperHalf[i] == cp) return static_cast<int>(0x80 + i);
    return -1;
}

// Decodes one UTF-8 sequence at text[pos]; advances pos. Returns -1 for a
// malformed or overlong sequence (pos then moves past the bad byte).
constexpr long decodeUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1F; minimum = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; minimum = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; minimum = 0x10000; }
    else return -1;
    for (int i = 0; i < extra; ++i) {
        if (pos >= text.size()) return -1;
        const auto next = static_cast<unsigned char>(text[pos]);
        if ((next & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (next & 0x3F);
        ++pos;
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return static_cast<long>(cp);
}

// Windows-1251 bytes to UTF-8. Never fails: every byte has a code point.
std::string toUtf8(std::string_view text);

// UTF-8 to Windows-1251; nullopt when the text is not valid UTF-8 or holds a
// character the code page cannot store.
std::optional<std::string> fromUtf8(std::string_view utf8);

// As fromUtf8, with '?' for each character that cannot be stored.
std::string fromUtf8Lossy(std::string_view utf8);

// File names are Windows-1251 texts inside the program; the file system of
// this platform wants them in UTF-8.
std::filesystem::path toFsPath(std::string_view path);
std::string fromFsPath(const std::filesystem::path& path);

namespace detail {
template <std::size_t N>
struct ConvertedLiteral {
    char bytes[N + 1]{};
    std::size_t size = 0;
};

template <char... Utf8>
struct Converted {
    static constexpr auto make() {
        constexpr char source[] = {Utf8..., '\0'};
        const std::string_view in(source, sizeof...(Utf8));
        ConvertedLiteral<sizeof...(Utf8)> r;
        std::size_t pos = 0;
        while (pos < in.size()) {
            const long cp = decodeUtf8(in, pos);
            const int b = cp < 0 ? -1 : byteOf(static_cast<char32_t>(cp));
            if (b < 0) throw std::logic_error("literal has a character outside Windows-1251");
            r.bytes[r.size++] = static_cast<char>(b);
        }
        return r;
    }
    static constexpr auto value = make();
};
}  // namespace detail

}  // namespace cp1251

// "Ошибка"_w is the Windows-1251 form of a UTF-8 source literal, converted at
// compile time, so that the program's Russian texts stay readable in the
// source while the core handles exactly the bytes that are stored in files.
// The view points at static storage and never dangles. The character-pack
// form of the operator is a GNU extension that GCC and Clang share; the
// standard class-type form crashes Clang 14 inside declarations.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#ifdef __clang__
#pragma clang diagnostic ignored "-Wgnu-string-literal-operator-template"
#endif
template <typename Char, Char... Utf8>
constexpr std::string_view operator""_w() {
    static_assert(std::is_same_v<Char, char>, "_w takes plain narrow literals");
    return {cp1251::detail::Converted<Utf8...>::value.bytes, cp1251::detail::Converted<Utf8...>::value.size};
}
#pragma GCC diagnostic pop
