/*
 * Keeps a chip area's words in two buffers and moves them between text blocks, BIN files and the
 * view. setArea fixes the bounds and fills both buffers, and the other operations work within
 * them. Incoming text passes through walk, which turns each word's address into a buffer index and
 * then stores or compares it by Walk kind. readData goes the other way and keeps its place in
 * m_readCursor between calls, so beginReading or setArea must rewind it before a new pass.
 */
#include "image/areaimage.h"

#include <optional>

#include "image/areadisplay.h"
#include "text/cp1251.h"

namespace {
// The area's word length in a BIN file follows its mask.
constexpr bool isByteArea(std::uint16_t mask) { return mask < 0x100; }
}  // namespace

void AreaImage::setError(std::uint8_t code) {
    m_error = code;
    switch (code) {
        case kNoError: m_errorText.clear(); break;
        case kBadInput: m_errorText = "Неправильный формат входных данных"_w; break;
        default: m_errorText = "Непредвиденная ошибка"_w; break;
    }
}

bool AreaImage::takeBufferErrors(bool reference) {
    bool taken = false;
    for (const WordBuffer* buffer : {reference ? &m_reference : nullptr, &m_image}) {
        if (buffer == nullptr || buffer->errorCode() == WordBuffer::kNoError) continue;
        m_error = buffer->errorCode();
        m_errorText = buffer->errorText();
        taken = true;
    }
    return taken;
}

// The result is always false, so a caller can record the error and leave in one return. A buffer's
// own error is preferred to fallback; passing reference as false keeps the reference's errors out
// of an operation that works on the image alone.
bool AreaImage::fail(std::uint8_t fallback, bool reference) {
    if (!takeBufferErrors(reference)) setError(fallback);
    return false;
}

bool AreaImage::setArea(std::int32_t start, std::int32_t size, std::uint16_t mask) {
    // Set first so that the refusal below leaves a failure code; success clears it as the last
    // step.
    setError(kUnexpected);
    // Words are handed out with six-digit addresses: an area reaching past
    // FFFFFFh would give its last words wrong ones. Refused before anything
    // changes, so the view keeps the area it had.
    if (size > 0 && (start < 0 || !fitsDataTextAddresses(static_cast<std::uint32_t>(start), size))) return false;
    m_start = start;
    m_size = size;
    m_mask = mask;
    m_readCursor = 0;
    for (WordBuffer* buffer : {&m_image, &m_reference}) {
        if (!buffer->reset(size)) return fail(kUnexpected);
        for (std::int32_t k = 0; k < size; ++k)
            if (!buffer->append(mask)) return fail(kUnexpected);
    }
    refreshView();
    setError(kNoError);
    return true;
}

bool AreaImage::clearArea() { return setArea(m_start, m_size, m_mask); }

void AreaImage::refreshView() {
    if (m_display != nullptr) m_display->areaRefresh();
}

void AreaImage::repaintView() {
    if (m_display != nullptr) m_display->areaRepaint();
}

bool AreaImage::walk(Walk kind, std::string_view text, bool& result, bool& allInside) {
    setError(kNoError);
    allInside = true;
    result = true;
    const bool changes = kind == Walk::Save || kind == Walk::BlankRead || kind == Walk::VerifRead;
    // Storing words off screen costs no repaint.
    WordWindow shown{0, -1};
    if (changes && m_display != nullptr) shown = m_display->areaVisibleWords();
    bool repaint = false;
    // The Test kinds never write the reference, so an error it holds is not reported as theirs.
    const bool onlyImage = kind == Walk::BlankTest || kind == Walk::VerifTest;

    const std::optional<std::uint32_t> first = DataTextAddress(text);
    if (!first) return fail(kBadInput, !onlyImage);
    const std::string_view rest = text.substr(kDataTextAddressDigits);

    const std::int64_t start = m_start;
    const std::int64_t last = start + m_size - 1;
    const std::int64_t addr = *first;
    std::int64_t index = 0;  // words taken so far: the address of word j is addr + index
    // The division drops an incomplete last word: ten digits after the address give two words, and
    // the last two digits are ignored.
    const std::size_t words = rest.size() / kDataTextWordDigits;
    for (std::size_t j = 0; j < words; ++j) {
        // With start 100h and size 4, three words at 102h fill 102h and 103h; the third falls on
        // 104h, so index stays 2 and allInside turns false. A text at FFh takes nothing, not even
        // the words meant for 100h and up, because the address never moves past FFh.
        const std::int64_t at = addr + index;
        if (changes && at >= start + shown.top && at <= start + shown.bottom) repaint = true;
        if (at > last || at < start) {
            // The address no longer advances, so the rest of the text is
            // outside as well.
            allInside = false;
            continue;
        }
        const ParsedValue v = HexToValue(rest.substr(j * kDataTextWordDigits, kDataTextWordDigits));
        if (v.error) return fail(kBadInput, !onlyImage);
        const auto word = static_cast<std::uint16_t>(v.value);
        const auto k = static_cast<std::int32_t>(at - start);
        switch (kind) {
            case Walk::Save: {
                // With mask 3FFFh a word FFFFh is stored as 3FFFh, the same in both buffers, so a
                // placed word shows no difference.
                const auto masked = static_cast<std::uint16_t>(word & m_mask);
                if (!m_image.setWord(k, masked) || !m_reference.setWord(k, masked)) return fail(kBadInput);
                break;
            }
            // The word is kept and compared uncut: with mask 3FFFh, FFFFh read from the chip does
            // not count as blank.
            case Walk::BlankRead:
                if (!m_reference.setWord(k, word)) return fail(kBadInput);
                [[fallthrough]];
            case Walk::BlankTest:
                if (word != m_mask) result = false;
                break;
            case Walk::VerifRead:
                if (!m_reference.setWord(k, word)) return fail(kBadInput);
                [[fallthrough]];
            case Walk::VerifTest: {
                const auto image = m_image.wordAt(k);
                if (!image) return fail(kBadInput, !onlyImage);
                if (word != *image) result = false;
                break;
            }
        }
        ++index;
    }
    if (repaint) repaintView();
    return true;
}

bool AreaImage::placeWords(std::string_view text, bool& allInside) {
    bool unused = true;
    return walk(Walk::Save, text, unused, allInside);
}

bool AreaImage::blankRead(std::string_view text, bool& blank, bool& allInside) {
    return walk(Walk::BlankRead, text, blank, allInside);
}

bool AreaImage::blankTest(std::string_view text, bool& blank, bool& allInside) {
    return walk(Walk::BlankTest, text, blank, allInside);
}

bool AreaImage::verifyRead(std::string_view text, bool& equal, bool& allInside) {
    return walk(Walk::VerifRead, text, equal, allInside);
}

bool AreaImage::verifyTest(std::string_view text, bool& equal, bool& allInside) {
    return walk(Walk::VerifTest, text, equal, allInside);
}

bool AreaImage::acceptImage() {
    setError(kNoError);
    const std::int32_t held = m_image.count();
    const std::uint16_t* image = m_image.data();
    for (std::int32_t k = 0; k < m_size; ++k) {
        // A buffer left short by a failed BIN load reports its own error.
        const std::optional<std::uint16_t> word = k < held ? std::optional<std::uint16_t>(image[k]) : m_image.wordAt(k);
        if (!word || !m_reference.setWord(k, *word)) return fail(kUnexpected);
    }
    repaintView();
    return true;
}

bool AreaImage::readData(int n, DataText& text) {
    setError(kNoError);
    text.clear();
    const std::int32_t count = m_image.count();
    if (m_readCursor > m_size - 1) return true;
    if (m_readCursor >= count) return fail(kUnexpected, false);
    const std::uint16_t* image = m_image.data();
    text.reserve(kDataTextAddressDigits + kDataTextWordDigits * static_cast<std::size_t>(n > 0 ? n : 1));
    AppendHex(text, static_cast<std::uint32_t>(m_start + m_readCursor), kDataTextAddressDigits);
    // For an area of 5 words and n = 4, the first call gives four words, the second gives one and
    // breaks, and the third returns an empty text from the check above. With n = 0 the loop is
    // skipped and the cursor stays where it was.
    while (n > 0) {
        if (m_readCursor >= count) return fail(kUnexpected, false);
        AppendHex(text, image[m_readCursor], kDataTextWordDigits);
        ++m_readCursor;
        if (m_readCursor > m_size - 1) break;
        --n;
    }
    return true;
}

bool AreaImage::loadBin(std::string_view path, bool& complete) {
    setError(kNoError);
    complete = true;
    // The file is read once for each buffer, so image and reference start out equal.
    for (WordBuffer* buffer : {&m_image, &m_reference}) {
        const WordBuffer::LoadResult loaded =
            isByteArea(m_mask) ? buffer->loadBytes(path, m_size) : buffer->loadWords(path, m_size);
        if (!loaded.ok) return fail(kBadInput);
        if (loaded.truncated) complete = false;
    }
    // Both buffers took the same file under the same limit, so the image's count serves for both.
    // A file of 1000 words in an area of 1024 gets 24 mask words.
    for (std::int32_t k = m_image.count(); k < m_size; ++k)
        if (!m_image.append(m_mask) || !m_reference.append(m_mask)) return fail(kBadInput);
    refreshView();
    return true;
}

bool AreaImage::saveBin(std::string_view path) {
    setError(kNoError);
    const bool saved = isByteArea(m_mask) ? m_image.saveBytes(path) : m_image.saveWords(path);
    if (!saved) return fail(kUnexpected, false);
    return true;
}

bool AreaImage::editWord(std::int64_t index, std::string_view text, std::string& shownText) {
    shownText.clear();
    // An index outside the held words is ignored without an error; the check also keeps the later
    // cast to 32 bits exact.
    if (index < 0 || index >= m_image.count() || index >= m_size) return true;
    const ParsedValue parsed = HexToValue(text);
    std::uint32_t v = parsed.value;
    if (parsed.error) {
        v = m_mask;
        shownText = ValueToHex(v, 4);
    } else if (v > m_mask) {
        // With mask 3FFFh, typed 4ABC is stored as 0ABCh and the cell is told to show that value.
        v &= m_mask;
        shownText = ValueToHex(v, 4);
    }
    if (!m_image.setWord(static_cast<std::int32_t>(index), static_cast<std::uint16_t>(v))) {
        m_error = m_image.errorCode();
        m_errorText = m_image.errorText();
        return false;
    }
    return true;
}
