#pragma once
// Intel HEX reader and writer. It speaks DataText on its inner side: reading
// yields one DataText per data record, writing takes one DataText per data
// record and adds extended linear address records as the address needs, so
// images below 64 KiB come out in INHX8M form and larger ones in INHX32 form.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "image/hextext.h"

enum class TFormatData {
    fdByte,  // one file byte per memory word; word address = byte address
    fdWord,  // two file bytes per word, low first; word address = byte address / 2
};

class TWorkHexFile {
public:
    enum ErrorCode : std::uint8_t {
        kNoError = 0,
        kCannotOpen = 1,
        kReadError = 2,
        kCannotCreate = 3,
        kWriteError = 4,
        kCloseError = 5,
        kBadDataGiven = 6,
        kBadDataRead = 7,
        kNotOpenForWriting = 8,
        kNotOpenForReading = 9,
    };

    // One Intel HEX record as it stands in the file; data holds hex digit pairs.
    struct TRecordHex32 {
        std::uint16_t address = 0;
        std::uint8_t type = 0;
        std::string data;
    };

    static constexpr std::uint8_t kRecordData = 0x00;
    static constexpr std::uint8_t kRecordEndOfFile = 0x01;
    static constexpr std::uint8_t kRecordExtendedLinearAddress = 0x04;
    // A record's count field is one byte.
    static constexpr std::size_t kMaxRecordBytes = 255;

    TWorkHexFile();
    ~TWorkHexFile();
    TWorkHexFile(const TWorkHexFile&) = delete;
    TWorkHexFile& operator=(const TWorkHexFile&) = delete;

    // Chosen by the caller before a file is read or written, kept for the file.
    TFormatData prFormatData = TFormatData::fdByte;

    // Every operation returns false on failure and keeps the code for
    // myErrorText(); the file then stays open until myClose.

    // Opening closes a file that is still open (writing its end record).
    bool myOpenRead(std::string_view path);
    bool myOpenWrite(std::string_view path);
    // The next data record as DataText, or an empty text once nothing more is
    // to be read (atEnd() is then true). Reuses out's storage.
    bool myReadBlock(DataText& out);
    bool myWriteBlock(std::string_view dataText);
    // Writes the end of file record when writing; harmless when closed.
    bool myClose();

    std::string myErrorText() const;
    std::uint8_t errorCode() const { return m_error; }
    bool atEnd() const { return m_endFlag; }

    // The line and record conversions, exposed for tests and fuzzing.
    static bool parseLine(std::string_view line, TRecordHex32& record);
    static bool formatLine(const TRecordHex32& record, std::string& line);

private:
    bool open(std::string_view path, bool forWriting);
    bool fail(ErrorCode code);
    bool fillBuffer();
    bool readLine(std::string& line);
    bool recordToDataText(const TRecordHex32& record, DataText& out) const;
    bool dataTextToRecord(std::string_view text, TRecordHex32& record);
    bool flushOutput();

    std::uint8_t m_error = kNoError;
    bool m_endFlag = true;
    bool m_reading = false;
    bool m_writing = false;
    std::string m_fileName;
    std::FILE* m_file = nullptr;
    std::uint16_t m_upperAddress = 0;

    // Reading and writing go through one large buffer: HEX files of tens of
    // megabytes are read line by line and must not cost a system call a line.
    static constexpr std::size_t kBufferSize = 1 << 20;
    std::unique_ptr<char[]> m_buffer;  // allocated on first open, kept
    std::size_t m_bufferPos = 0;
    std::size_t m_bufferEnd = 0;
    bool m_sourceDrained = false;
    std::string m_line;
    TRecordHex32 m_record;
};
