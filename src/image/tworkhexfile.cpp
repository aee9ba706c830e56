#include "image/tworkhexfile.h"

#include <cstring>

#include "image/cp1251.h"

namespace {
// A physical line longer than this cannot be a record, whatever spaces it
// holds; refusing it early keeps a file without line ends from filling memory.
constexpr std::size_t kMaxPhysicalLine = 1 << 20;
// Address and words of a DataText are six hex digits wide.
constexpr std::uint64_t kWordAddressLimit = 0x1000000;
constexpr std::string_view kEndOfFileLine = ":00000001FF\r\n";

// Value of the hex pair at text[pos], or -1.
int hexPair(std::string_view text, std::size_t pos) {
    const int hi = HexDigitValue(text[pos]);
    const int lo = HexDigitValue(text[pos + 1]);
    return (hi < 0 || lo < 0) ? -1 : hi * 16 + lo;
}
}  // namespace

TWorkHexFile::TWorkHexFile() = default;

TWorkHexFile::~TWorkHexFile() {
    (void)myClose();
}

bool TWorkHexFile::fail(ErrorCode code) {
    m_error = code;
    return false;
}

std::string TWorkHexFile::myErrorText() const {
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

bool TWorkHexFile::myOpenRead(std::string_view path) { return open(path, false); }

bool TWorkHexFile::myOpenWrite(std::string_view path) { return open(path, true); }

bool TWorkHexFile::open(std::string_view path, bool forWriting) {
    m_error = kNoError;
    if (m_reading || m_writing) {
        if (!myClose()) return false;
    }
    m_fileName = std::string(path);
    m_file = std::fopen(cp1251::toFsPath(path).c_str(), forWriting ? "wb" : "rb");
    if (!m_file) return fail(forWriting ? kCannotCreate : kCannotOpen);
    if (!m_buffer) m_buffer.reset(new char[kBufferSize]);
    m_bufferPos = m_bufferEnd = 0;
    m_sourceDrained = false;
    m_endFlag = false;
    m_reading = !forWriting;
    m_writing = forWriting;
    m_upperAddress = 0;
    return true;
}

// Makes at least one unread byte available unless the file is exhausted.
bool TWorkHexFile::fillBuffer() {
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
bool TWorkHexFile::readLine(std::string& line) {
    line.clear();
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

bool TWorkHexFile::parseLine(std::string_view raw, TRecordHex32& record) {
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

bool TWorkHexFile::recordToDataText(const TRecordHex32& record, DataText& out) const {
    const std::uint64_t byteAddress = std::uint64_t{m_upperAddress} * 65536 + record.address;
    std::string_view data = record.data;
    const bool words = prFormatData == TFormatData::fdWord;
    if (data.size() % 2 != 0) return false;

    // PIC18 assemblers put configuration bytes at odd addresses and in odd
    // counts (CONFIG1H alone at 300001h). Such a record still holds whole
    // bytes, so it is widened to whole words with the erased value FFh in the
    // half that the file leaves out, instead of refusing the file.
    std::string widened;
    std::uint64_t firstByte = byteAddress;
    if (words && (byteAddress % 2 != 0 || data.size() % 4 != 0)) {
        if (byteAddress % 2 != 0) {
            widened = "FF";
            --firstByte;
        }
        widened.append(data);
        if (widened.size() % 4 != 0) widened.append("FF");
        data = widened;
    }

    const std::uint64_t wordAddress = words ? firstByte / 2 : firstByte;
    const std::uint64_t wordCount = data.size() / (words ? 4 : 2);
    // Beyond six address digits the DataText would be misread downstream.
    if (wordAddress + wordCount > kWordAddressLimit) return false;

    out.clear();
    out.reserve(kDataTextAddressDigits + wordCount * kDataTextWordDigits);
    AppendHex(out, static_cast<std::uint32_t>(wordAddress), kDataTextAddressDigits);
    for (std::size_t pos = 0; pos < data.size(); pos += words ? 4 : 2) {
        if (words) {
            out.append(data.substr(pos + 2, 2));
            out.append(data.substr(pos, 2));
        } else {
            out.append("00");
            out.append(data.substr(pos, 2));
        }
    }
    return true;
}

bool TWorkHexFile::myReadBlock(DataText& out) {
    m_error = kNoError;
    out.clear();
    if (!m_reading) return fail(kNotOpenForReading);
    if (m_endFlag) return true;
    if (!fillBuffer()) return false;
    if (m_bufferPos == m_bufferEnd) {
        m_endFlag = true;
        return true;
    }
    for (;;) {
        if (!readLine(m_line)) return false;
        if (!parseLine(m_line, m_record)) return fail(kBadDataRead);
        switch (m_record.type) {
            case kRecordData:
                if (!recordToDataText(m_record, out)) {
                    out.clear();
                    return fail(kBadDataRead);
                }
                return true;
            case kRecordEndOfFile:
                m_endFlag = true;
                return true;
            case kRecordExtendedLinearAddress: {
                const ParsedValue upper = HexToValue(m_record.data);
                if (upper.error) return fail(kBadDataRead);
                m_upperAddress = static_cast<std::uint16_t>(upper.value & 0xFFFF);
                // The end of the file is not looked for here: a file that
                // stops after an address record has lost its data.
                continue;
            }
            default: return fail(kBadDataRead);
        }
    }
}

bool TWorkHexFile::dataTextToRecord(std::string_view text, TRecordHex32& record) {
    const std::optional<std::uint32_t> address = DataTextAddress(text);
    if (!address) return false;
    const bool words = prFormatData == TFormatData::fdWord;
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

bool TWorkHexFile::formatLine(const TRecordHex32& record, std::string& line) {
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

bool TWorkHexFile::flushOutput() {
    if (m_bufferEnd == 0) return true;
    const bool written = std::fwrite(m_buffer.get(), 1, m_bufferEnd, m_file) == m_bufferEnd;
    m_bufferEnd = 0;
    return written;
}

bool TWorkHexFile::myWriteBlock(std::string_view dataText) {
    m_error = kNoError;
    if (!m_writing) return fail(kNotOpenForWriting);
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

bool TWorkHexFile::myClose() {
    if (!m_reading && !m_writing) return true;
    bool flushed = true;
    if (m_writing) {
        if (m_bufferEnd + kEndOfFileLine.size() > kBufferSize) flushed = flushOutput();
        std::memcpy(m_buffer.get() + m_bufferEnd, kEndOfFileLine.data(), kEndOfFileLine.size());
        m_bufferEnd += kEndOfFileLine.size();
        flushed = flushOutput() && flushed;
    }
    // Data still buffered when the disk refused it is lost: that is a failed
    // close, never a success.
    // The handle is gone either way, so the codec is closed even when the
    // close failed.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    m_reading = m_writing = false;
    m_endFlag = true;
    return (closed && flushed) || fail(kCloseError);
}
