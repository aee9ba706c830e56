#pragma once
// One memory area of the current chip (program, data, identifier or
// signature words): the image the operator edits and programs, and the
// reference last loaded, saved or read back, with every operation that image
// files and device steps perform on it. A word whose image differs from its
// reference is what a view draws in red.

#include <cstdint>
#include <string>
#include <string_view>

#include "image/wordbuffer.h"
#include "text/hextext.h"

class AreaDisplay;

class AreaImage {
public:
    enum ErrorCode : std::uint8_t {
        kNoError = 0,
        kBadInput = 10,
        kUnexpected = 255,
    };

    AreaImage() = default;
    AreaImage(const AreaImage&) = delete;
    AreaImage& operator=(const AreaImage&) = delete;

    // The view that shows this area, or nullptr; not owned.
    void setDisplay(AreaDisplay* display) { m_display = display; }

    // Operations return false on failure ("abort"), leaving errorCode and
    // errorText for the caller to show.

    // Both buffers become size words of the mask value (a blank area).
    bool setArea(std::int32_t start, std::int32_t size, std::uint16_t mask);
    bool clearArea();
    void refreshView();
    void repaintView();

    // Words of a DataText that lie inside the area go into both buffers, cut
    // to the mask. The walk stops taking words at the first one outside the
    // area; allInside then comes back false.
    bool placeWords(std::string_view text, bool& allInside);
    // Blank check of words read from the chip; the Read forms also keep them
    // as the reference, so differences show red.
    bool blankRead(std::string_view text, bool& blank, bool& allInside);
    bool blankTest(std::string_view text, bool& blank, bool& allInside);
    // Comparison of words read from the chip with the image, 16 bits exactly.
    bool verifyRead(std::string_view text, bool& equal, bool& allInside);
    bool verifyTest(std::string_view text, bool& equal, bool& allInside);
    // The image becomes the reference (after a save), clearing all red marks.
    bool acceptImage();

    void beginReading() { m_readCursor = 0; }
    // The next at most n words of the image (n = 0 gives the address alone);
    // an empty text once the whole area has been handed out.
    bool readData(int n, DataText& text);

    // A raw file: one byte per word for masks below 0x100, else two bytes
    // low first. complete is false when the file held more words than the
    // area; a shorter file leaves blank words at the end. Words are kept as
    // they are in the file, not cut to the mask.
    bool loadBin(std::string_view path, bool& complete);
    bool saveBin(std::string_view path);

    // The operator typed text into the cell of word index. Text that is not
    // hex stores the mask, a value above the mask is cut to it; shownText
    // then receives what the cell must show instead of the typed text, and
    // stays empty otherwise. Only the image changes.
    bool editWord(std::int64_t index, std::string_view text, std::string& shownText);

    std::int32_t start() const { return m_start; }
    std::int32_t size() const { return m_size; }
    std::uint16_t mask() const { return m_mask; }
    // Words held by the image buffer (the area size, unless a BIN load failed
    // half-way).
    std::int32_t count() const { return m_image.count(); }
    const WordBuffer& image() const { return m_image; }
    const WordBuffer& reference() const { return m_reference; }

    std::uint8_t errorCode() const { return m_error; }
    const std::string& errorText() const { return m_errorText; }

private:
    enum class Walk { Save, BlankRead, BlankTest, VerifRead, VerifTest };
    bool walk(Walk kind, std::string_view text, bool& result, bool& allInside);
    void setError(std::uint8_t code);
    // Copies the failures of the buffers (reference first, so the image's
    // wins); true when either had one.
    bool takeBufferErrors(bool reference);
    bool fail(std::uint8_t fallback, bool reference = true);

    WordBuffer m_image;
    WordBuffer m_reference;
    AreaDisplay* m_display = nullptr;
    std::int32_t m_start = 0;
    std::int32_t m_size = 0;
    std::uint16_t m_mask = 0;
    std::int32_t m_readCursor = 0;
    std::uint8_t m_error = kNoError;
    std::string m_errorText;
};
