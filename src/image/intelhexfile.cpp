#include "image/intelhexfile.h"

#include <array>
#include <bit>
#include <cstring>

#include "text/cp1251.h"

namespace {
// A physical line longer than this cannot be a record, whatever spaces it
// holds; refusing it early keeps a file without line ends from filling memory.
constexpr std::size_t kMaxPhysicalLine = 1 << 20;
// Address and words of a DataText are six hex digits wide.
constexpr std::uint64_t kWordAddressLimit = kDataTextAddressLimit;
constexpr std::string_view kEndOfFileLine = ":00000001FF\r\n";

// Value of the hex pair at text[pos], or -1.
int hexPair(std::string_view text, std::size_t pos) {
    const int hi = HexDigitValue(text[pos]);
    const int lo = HexDigitValue(text[pos + 1]);
    return (hi < 0 || lo < 0) ? -1 : hi * 16 + lo;
}
}  // namespace

struct IntelHexFile::WordPage {
    // Bit 2k: the low byte of word k was given; bit 2k+1: its high byte.
    std::array<std::uint64_t, kWordPageWords / 32> given{};
    // For a word with one byte given, that byte; made with the first such word.
    std::unique_ptr<std::uint8_t[]> half;
};

IntelHexFile::IntelHexFile() = default;

IntelHexFile::~IntelHexFile() {
    (void)close();
}

bool IntelHexFile::fail(ErrorCode code) {
    m_error = code;
    return false;
}

std::string IntelHexFile::errorText() const {
    auto withName = [this](std::string_view text) {
        std::string s(text);
        s += m_fileName;
        s += '.';
        return s;
    };
    switch (m_error) {
        case kNoError: return {};
        case kCannotOpen: return withName("TWorkHexFile. Невозможно открыть файл: "_w);
        case kReadError: return withName("TWorkHexFile. Ошибка чтения файла: "_w);
        case kCannotCreate: return withName("TWorkHexFile. Невозможно создать файл: "_w);
        case kWriteError: return withName("TWorkHexFile. Ошибка записи в файл: "_w);
        case kCloseError: return withName("TWorkHexFile. Ошибка закрытия файла: "_w);
        case kBadDataGiven: return std::string("TWorkHexFile. Предоставлены неправильные данные."_w);
        case kBadDataRead: return std::string("TWorkHexFile. Считаны неправильные данные."_w);
        case kNotOpenForWriting: return std::string("TWorkHexFile. Сохранение данных невозможно (не открыт файл)."_w);
        case kNotOpenForReading: return std::string("TWorkHexFile. Чтение данных невозможно (не открыт файл)."_w);
        default: return std::string("TWorkHexFile. Непредвиденная ошибка."_w);
    }
}

bool IntelHexFile::openRead(std::string_view path) { return open(path, false); }

bool IntelHexFile::openWrite(std::string_view path) { return open(path, true); }

bool IntelHexFile::open(std::string_view path, bool forWriting) {
    m_error = kNoError;
    if (m_reading || m_writing) {
        if (!close()) return false;
    }
    m_fileName = std::string(path);
    m_file = std::fopen(cp1251::toFsPath(path).c_str(), forWriting ? "wb" : "rb");
    if (!m_file) return fail(forWriting ? kCannotCreate : kCannotOpen);
    // Output is gathered in m_buffer already; without a second buffer in the
    // C library a full disk shows at the write that meets it, not at fclose.
    if (forWriting) std::setvbuf(m_file, nullptr, _IONBF, 0);
    if (!m_buffer) m_buffer.reset(new char[kBufferSize]);
    m_bufferPos = m_bufferEnd = 0;
    m_sourceDrained = false;
    m_endFlag = false;
    m_lineNumber = 0;
    m_reading = !forWriting;
    m_writing = forWriting;
    m_upperAddress = 0;
    m_writeFailed = false;
    m_pages.clear();
    m_flushingHalves = false;
    m_halfCursor = 0;
    return true;
}

// Makes at least one unread byte available unless the file is exhausted.
bool IntelHexFile::fillBuffer() {
    if (m_bufferPos < m_bufferEnd || m_sourceDrained) return true;
    m_bufferEnd = std::fread(m_buffer.get(), 1, kBufferSize, m_file);
    m_bufferPos = 0;
    if (m_bufferEnd < kBufferSize) {
        if (std::ferror(m_file)) return fail(kReadError);
        m_sourceDrained = true;
    }
    return true;
}

// Reads one line without its LF or CR LF end. Returns false with the error
// set on a read failure or an overlong line.
bool IntelHexFile::readLine(std::string& line) {
    line.clear();
    if (!fillBuffer()) return false;
    if (m_bufferPos < m_bufferEnd) ++m_lineNumber;
    for (;;) {
        if (!fillBuffer()) return false;
        if (m_bufferPos == m_bufferEnd) break;
        const char* begin = m_buffer.get() + m_bufferPos;
        const char* stop = m_buffer.get() + m_bufferEnd;
        const char* newline = static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(stop - begin)));
        const char* end = newline ? newline : stop;
        if (line.size() + static_cast<std::size_t>(end - begin) > kMaxPhysicalLine) return fail(kBadDataRead);
        line.append(begin, end);
        m_bufferPos = static_cast<std::size_t>((newline ? newline + 1 : stop) - m_buffer.get());
        if (newline) break;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool IntelHexFile::parseLine(std::string_view raw, HexRecord& record) {
    std::string withoutSpaces;
    std::string_view line = raw;
    if (raw.find(' ') != std::string_view::npos) {
        withoutSpaces = RemoveSpaces(raw);
        line = withoutSpaces;
    }
    if (line.size() < 11 || line[0] != ':') return false;
    const std::string_view body = line.substr(1);
    if (body.size() % 2 != 0) return false;
    // count, address, type and checksum take five bytes; the count field
    // cannot describe more data than kMaxRecordBytes
    if (body.size() > 2 * (5 + kMaxRecordBytes)) return false;

    unsigned sum = 0;
    for (std::size_t pos = 0; pos + 2 < body.size(); pos += 2) {
        const int value = hexPair(body, pos);
        if (value < 0) return false;
        sum += static_cast<unsigned>(value);
    }
    const int checksum = hexPair(body, body.size() - 2);
    if (checksum < 0 || (sum + static_cast<unsigned>(checksum)) % 256 != 0) return false;

    // The count byte is deliberately not compared with the data present:
    // the data are whatever stands between the type and the checksum.
    record.address = static_cast<std::uint16_t>(hexPair(body, 2) * 256 + hexPair(body, 4));
    record.type = static_cast<std::uint8_t>(hexPair(body, 6));
    record.data.assign(body.substr(8, body.size() - 10));
    return true;
}

bool IntelHexFile::recordToDataText(const HexRecord& record, DataText& out) {
    const std::uint64_t byteAddress = std::uint64_t{m_upperAddress} * 65536 + record.address;
    const std::string_view data = record.data;
    if (data.size() % 2 != 0) return false;
    out.clear();
    // A record without data gives no byte (srec_cat ignores it as well); it
    // must not turn into a word that overwrites one already loaded.
    if (data.empty()) return true;
    if (wordFormat == HexWordFormat::kWord) return wordsToDataText(byteAddress, data, out);

    const std::uint64_t wordCount = data.size() / 2;
    // Beyond six address digits the DataText would be misread downstream.
    if (byteAddress + wordCount > kWordAddressLimit) return false;
    out.reserve(kDataTextAddressDigits + wordCount * kDataTextWordDigits);
    AppendHex(out, static_cast<std::uint32_t>(byteAddress), kDataTextAddressDigits);
    for (std::size_t pos = 0; pos < data.size(); pos += 2) {
        out.append("00");
        out.append(data.substr(pos, 2));
    }
    return true;
}

IntelHexFile::WordPage& IntelHexFile::pageOf(std::uint32_t word) {
    if (m_pages.empty()) m_pages.resize(kWordPageCount);
    std::unique_ptr<WordPage>& page = m_pages[word / kWordPageWords];
    if (!page) page = std::make_unique<WordPage>();
    return *page;
}

void IntelHexFile::markWhole(std::uint32_t first, std::uint32_t end) {
    for (std::uint32_t word = first; word < end; ++word) {
        const std::uint32_t k = word % kWordPageWords;
        pageOf(word).given[k / 32] |= std::uint64_t{3} << (2 * (k % 32));
    }
}

bool IntelHexFile::takeHalf(std::uint32_t word, bool high, std::uint8_t value, std::uint16_t& whole) {
    WordPage& page = pageOf(word);
    const std::uint32_t k = word % kWordPageWords;
    std::uint64_t& bits = page.given[k / 32];
    const unsigned shift = 2 * (k % 32);
    const auto had = static_cast<unsigned>((bits >> shift) & 3);
    const unsigned mine = high ? 2 : 1;
    // Both bytes came before and the word has been handed out: this byte is
    // given a second time. srec_cat takes that only with the same value, so
    // the word stands as it is.
    if (had == 3) return false;
    if (!page.half) page.half = std::make_unique<std::uint8_t[]>(kWordPageWords);
    if (had == 0 || had == mine) {
        page.half[k] = value;
        bits |= std::uint64_t{mine} << shift;
        return false;
    }
    bits |= std::uint64_t{3} << shift;
    const std::uint8_t other = page.half[k];
    whole = static_cast<std::uint16_t>(high ? (value << 8) | other : (other << 8) | value);
    return true;
}

bool IntelHexFile::wordsToDataText(std::uint64_t byteAddress, std::string_view data, DataText& out) {
    const std::uint64_t byteEnd = byteAddress + data.size() / 2;
    // Beyond six address digits the DataText would be misread downstream.
    if ((byteEnd - 1) / 2 >= kWordAddressLimit) return false;
    const auto firstWord = static_cast<std::uint32_t>(byteAddress / 2);
    const auto lastWord = static_cast<std::uint32_t>((byteEnd - 1) / 2);
    // A record that starts at an odd byte gives only the high byte of its
    // first word; one that ends at an even byte only the low byte of its last.
    const bool headHalf = byteAddress % 2 != 0;
    const bool tailHalf = byteEnd % 2 != 0;
    const auto byteAt = [data](std::size_t i) { return static_cast<std::uint8_t>(hexPair(data, 2 * i)); };

    std::uint16_t headWord = 0;
    std::uint16_t tailWord = 0;
    const bool headOut = headHalf && takeHalf(firstWord, true, byteAt(0), headWord);
    const std::uint32_t wholeFirst = firstWord + (headHalf ? 1 : 0);
    const std::uint32_t wholeEnd = lastWord + 1 - (tailHalf ? 1 : 0);
    markWhole(wholeFirst, wholeEnd);
    const bool tailOut = tailHalf && takeHalf(lastWord, false, byteAt(data.size() / 2 - 1), tailWord);

    // Only the two ends can be held back, so what is handed out is one run.
    const std::uint32_t runStart = headOut ? firstWord : wholeFirst;
    const std::uint32_t runEnd = tailOut ? wholeEnd + 1 : wholeEnd;
    if (runStart >= runEnd) return true;
    out.reserve(kDataTextAddressDigits + (runEnd - runStart) * kDataTextWordDigits);
    AppendHex(out, runStart, kDataTextAddressDigits);
    if (headOut) AppendHex(out, headWord, kDataTextWordDigits);
    for (std::size_t pos = headHalf ? 2 : 0, k = wholeFirst; k < wholeEnd; pos += 4, ++k) {
        out.append(data.substr(pos + 2, 2));
        out.append(data.substr(pos, 2));
    }
    if (tailOut) AppendHex(out, tailWord, kDataTextWordDigits);
    return true;
}

namespace {
// Bit 2k of the result is set where word k of a 32-word chunk of WordPage
// bits has exactly one of its two bytes given.
constexpr std::uint64_t loneBytes(std::uint64_t bits) { return (bits ^ (bits >> 1)) & 0x5555555555555555u; }
}  // namespace

std::uint32_t IntelHexFile::nextHalfWord(std::uint32_t word) const {
    while (word < kWordAddressLimit) {
        const WordPage* page = m_pages.empty() ? nullptr : m_pages[word / kWordPageWords].get();
        const std::uint32_t pageBase = word - word % kWordPageWords;
        if (page != nullptr && page->half) {
            std::uint32_t chunk = (word % kWordPageWords) / 32;
            std::uint64_t lone = loneBytes(page->given[chunk]) & (~std::uint64_t{0} << (2 * (word % 32)));
            while (lone == 0 && ++chunk < page->given.size()) lone = loneBytes(page->given[chunk]);
            if (lone != 0) return pageBase + chunk * 32 + static_cast<std::uint32_t>(std::countr_zero(lone)) / 2;
        }
        word = pageBase + kWordPageWords;
    }
    return kWordAddressLimit;
}

bool IntelHexFile::nextUnpairedRun(DataText& out) {
    // As long as the longest run a record can give.
    constexpr std::uint32_t kMaxRun = kMaxRecordBytes / 2 + 1;
    out.clear();
    std::uint32_t word = nextHalfWord(m_halfCursor);
    if (word >= kWordAddressLimit) {
        m_endFlag = true;
        m_pages.clear();
        return true;
    }
    AppendHex(out, word, kDataTextAddressDigits);
    for (std::uint32_t n = 0; n < kMaxRun && word < kWordAddressLimit; ++n, ++word) {
        const WordPage& page = *m_pages[word / kWordPageWords];
        const std::uint32_t k = word % kWordPageWords;
        const auto had = static_cast<unsigned>((page.given[k / 32] >> (2 * (k % 32))) & 3);
        if (had == 0 || had == 3) break;
        // The byte no record gave stays erased.
        const std::uint8_t given = page.half[k];
        AppendHex(out, had == 1 ? 0xFF00u | given : (given << 8) | 0xFFu, kDataTextWordDigits);
        if (word % kWordPageWords == kWordPageWords - 1) {
            ++word;
            break;
        }
    }
    m_halfCursor = word;
    return true;
}

bool IntelHexFile::readBlock(DataText& out) {
    m_error = kNoError;
    out.clear();
    if (!m_reading) return fail(kNotOpenForReading);
    if (m_endFlag) return true;
    if (m_flushingHalves) return nextUnpairedRun(out);
    // The end of the file is not looked for right after an address record:
    // a file that stops there has lost its data.
    bool mayEnd = true;
    for (;;) {
        if (mayEnd) {
            if (!fillBuffer()) return false;
            if (m_bufferPos == m_bufferEnd) break;
        }
        if (!readLine(m_line)) return false;
        if (!parseLine(m_line, m_record)) return fail(kBadDataRead);
        switch (m_record.type) {
            case kRecordData:
                if (!recordToDataText(m_record, out)) {
                    out.clear();
                    return fail(kBadDataRead);
                }
                if (!out.empty()) return true;
                // Nothing to hand out yet (no data, or half a word waiting).
                mayEnd = true;
                continue;
            case kRecordEndOfFile: break;
            case kRecordExtendedLinearAddress: {
                const ParsedValue upper = HexToValue(m_record.data);
                if (upper.error) return fail(kBadDataRead);
                m_upperAddress = static_cast<std::uint16_t>(upper.value & 0xFFFF);
                mayEnd = false;
                continue;
            }
            default: return fail(kBadDataRead);
        }
        break;
    }
    // Every record is in: the half words still waiting for their other byte
    // will not get it.
    m_flushingHalves = true;
    m_halfCursor = 0;
    return nextUnpairedRun(out);
}

bool IntelHexFile::dataTextToRecord(std::string_view text, HexRecord& record) {
    const std::optional<std::uint32_t> address = DataTextAddress(text);
    if (!address) return false;
    const bool words = wordFormat == HexWordFormat::kWord;
    const std::uint32_t byteAddress = words ? *address * 2 : *address;
    const auto upper = static_cast<std::uint16_t>(byteAddress / 65536);
    record.data.clear();
    if (upper != m_upperAddress) {
        record.type = kRecordExtendedLinearAddress;
        record.address = 0;
        AppendHex(record.data, upper, 4);
        m_upperAddress = upper;
        return true;
    }
    record.type = kRecordData;
    record.address = static_cast<std::uint16_t>(byteAddress % 65536);
    for (std::size_t pos = kDataTextAddressDigits; pos < text.size(); pos += kDataTextWordDigits) {
        record.data.append(text.substr(pos + 2, 2));
        if (words) record.data.append(text.substr(pos, 2));
    }
    return true;
}

bool IntelHexFile::formatLine(const HexRecord& record, std::string& line) {
    if (record.data.size() % 2 != 0) return false;
    const std::size_t count = record.data.size() / 2;
    // A longer record would need a three-digit count: no reader could take it.
    if (count > kMaxRecordBytes) return false;
    line.clear();
    line += ':';
    AppendHex(line, static_cast<std::uint32_t>(count), 2);
    AppendHex(line, record.address, 4);
    AppendHex(line, record.type, 2);
    line += record.data;
    unsigned sum = 0;
    const std::string_view text = std::string_view(line).substr(1);
    for (std::size_t pos = 0; pos < text.size(); pos += 2) {
        const int value = hexPair(text, pos);
        if (value < 0) return false;
        sum += static_cast<unsigned>(value);
    }
    AppendHex(line, (256 - sum % 256) % 256, 2);
    return true;
}

bool IntelHexFile::flushOutput() {
    if (m_bufferEnd == 0) return true;
    const bool written = std::fwrite(m_buffer.get(), 1, m_bufferEnd, m_file) == m_bufferEnd;
    m_bufferEnd = 0;
    if (!written) m_writeFailed = true;
    return written;
}

bool IntelHexFile::writeBlock(std::string_view dataText) {
    m_error = kNoError;
    if (!m_writing) return fail(kNotOpenForWriting);
    // Lines the disk refused are gone; nothing written after them can make
    // the file whole again.
    if (m_writeFailed) return fail(kWriteError);
    for (;;) {
        if (!dataTextToRecord(dataText, m_record) || !formatLine(m_record, m_line)) return fail(kBadDataGiven);
        m_line += "\r\n";
        if (m_bufferEnd + m_line.size() > kBufferSize && !flushOutput()) return fail(kWriteError);
        std::memcpy(m_buffer.get() + m_bufferEnd, m_line.data(), m_line.size());
        m_bufferEnd += m_line.size();
        // An address record is followed by the data record it was made for.
        if (m_record.type == kRecordData) return true;
    }
}

bool IntelHexFile::close() {
    if (!m_reading && !m_writing) return true;
    // Most of a file reaches the disk only here, from the buffer: a refusal
    // now is a write error like any other, never a success.
    bool written = true;
    if (m_writing && !m_writeFailed) {
        if (m_bufferEnd + kEndOfFileLine.size() > kBufferSize) written = flushOutput();
        std::memcpy(m_buffer.get() + m_bufferEnd, kEndOfFileLine.data(), kEndOfFileLine.size());
        m_bufferEnd += kEndOfFileLine.size();
        written = flushOutput() && written;
    }
    if (m_writing && m_writeFailed) written = false;
    // The handle is gone either way, so the codec is closed even when the
    // close failed.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    m_reading = m_writing = false;
    m_endFlag = true;
    m_pages.clear();
    m_flushingHalves = false;
    if (!written) return fail(kWriteError);
    return closed || fail(kCloseError);
}
