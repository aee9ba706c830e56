/*
 * Converts between the program's single-byte texts and UTF-8. Going out, each byte becomes a code
 * point and then one to three UTF-8 bytes. Coming back, the strict and lossy readers share one
 * loop and differ only in what an unstorable character does; the path helpers build on these
 * conversions.
 */
#include "text/cp1251.h"

namespace cp1251 {

namespace {
// Three bytes are enough, since the highest code point in kUpperHalf is U+2122. Byte C0h is U+0410
// and comes out as D0 90.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::optional<std::string> convertFromUtf8(std::string_view utf8, bool lossy) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // decodeUtf8 moves pos even on a malformed sequence, so the loop always ends.
        const long cp = decodeUtf8(utf8, pos);
        const int b = cp < 0 ? -1 : byteOf(static_cast<char32_t>(cp));
        if (b < 0) {
            if (!lossy) return std::nullopt;
            out += '?';
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}
}  // namespace

std::string toUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        appendUtf8(out, b < 0x80 ? b : kUpperHalf[b - 0x80]);
    }
    return out;
}

std::optional<std::string> fromUtf8(std::string_view utf8) { return convertFromUtf8(utf8, false); }

// With lossy set the conversion never returns nullopt, so there is always a value to dereference.
std::string fromUtf8Lossy(std::string_view utf8) { return *convertFromUtf8(utf8, true); }

std::filesystem::path toFsPath(std::string_view path) {
    const std::string utf8 = toUtf8(path);
    // The char8_t string makes path read the bytes as UTF-8, whatever the locale.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string fromFsPath(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return fromUtf8Lossy(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

}  // namespace cp1251
