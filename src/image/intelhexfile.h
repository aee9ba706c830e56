#pragma once
// Intel HEX reader and writer. It speaks DataText on its inner side: reading
// yields one DataText per data record, writing takes one DataText per data
// record and adds extended linear address records as the address needs, so
// images below 64 KiB come out in INHX8M form and larger ones in INHX32 form.
//
// With two bytes a word, a record may start or end half-way through a word
// (PIC18 configuration bytes, files re-blocked by other tools). Such a half
// is held back until some record gives the other byte of its word, and only
// then handed out as a whole word; halves whose partner no record gives come
// out after the last record, with FFh (erased) in the missing byte. A word
// is therefore never handed out with an invented byte while the file holds
// the real one.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/hextext.h"

enum class HexWordFormat {
    kByte,  // one file byte per memory word; word address = byte address
    kWord,  // two file bytes per word, low first; word address = byte address / 2
};

class IntelHexFile {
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
    struct HexRecord {
        std::uint16_t address = 0;
        std::uint8_t type = 0;
        std::string data;
    };

    static constexpr std::uint8_t kRecordData = 0x00;
    static constexpr std::uint8_t kRecordEndOfFile = 0x01;
    static constexpr std::uint8_t kRecordExtendedLinearAddress = 0x04;
    // A record's count field is one byte.
    static constexpr std::size_t kMaxRecordBytes = 255;

    IntelHexFile();
    ~IntelHexFile();
    IntelHexFile(const IntelHexFile&) = delete;
    IntelHexFile& operator=(const IntelHexFile&) = delete;

    // Chosen by the caller before a file is read or written, kept for the file.
    HexWordFormat wordFormat = HexWordFormat::kByte;

    // Every operation returns false on failure and keeps the code for
    // errorText(); the file then stays open until close.

    // Opening closes a file that is still open (writing its end record).
    bool openRead(std::string_view path);
    bool openWrite(std::string_view path);
    // The next run of words as DataText, or an empty text once nothing more
    // is to be read (atEnd() is then true). Reuses out's storage. A run is a
    // data record's words; with kWord, minus a half word still waiting for
    // its other byte and plus a held-back half word the record completes.
    // A record without data gives no run.
    bool readBlock(DataText& out);
    bool writeBlock(std::string_view dataText);
    // Writes the end of file record when writing; harmless when closed.
    bool close();

    std::string errorText() const;
    std::uint8_t errorCode() const { return m_error; }
    // The number (from 1) of the last line read from the file, so that a
    // record it could not read (kBadDataRead) can be named; 0 before the first.
    int lineNumber() const { return m_lineNumber; }
    bool atEnd() const { return m_endFlag; }

    // The line and record conversions, exposed for tests and fuzzing.
    static bool parseLine(std::string_view line, HexRecord& record);
    static bool formatLine(const HexRecord& record, std::string& line);

private:
    bool open(std::string_view path, bool forWriting);
    bool fail(ErrorCode code);
    bool fillBuffer();
    bool readLine(std::string& line);
    bool recordToDataText(const HexRecord& record, DataText& out);
    bool wordsToDataText(std::uint64_t byteAddress, std::string_view data, DataText& out);
    bool nextUnpairedRun(DataText& out);
    struct WordPage;
    WordPage& pageOf(std::uint32_t word);
    void markWhole(std::uint32_t first, std::uint32_t end);
    // Notes one byte of a word; true when that makes the word whole for the
    // first time, which whole then holds.
    bool takeHalf(std::uint32_t word, bool high, std::uint8_t value, std::uint16_t& whole);
    // The first word from word on with one byte given, or 0x1000000.
    std::uint32_t nextHalfWord(std::uint32_t word) const;
    bool dataTextToRecord(std::string_view text, HexRecord& record);
    bool flushOutput();

    std::uint8_t m_error = kNoError;
    bool m_endFlag = true;
    int m_lineNumber = 0;
    bool m_reading = false;
    bool m_writing = false;
    std::string m_fileName;
    std::FILE* m_file = nullptr;
    std::uint16_t m_upperAddress = 0;

    // Reading with kWord: which bytes of each word some record has given
    // (two bits a word) and, for a word with one byte given so far, that
    // byte. Pages are made when a record first touches them, so a file uses
    // 16 KiB per 64 Ki words it covers, plus 64 KiB per such page where a
    // record ends half-way through a word.
    static constexpr std::uint32_t kWordPageWords = 1 << 16;
    static constexpr std::uint32_t kWordPageCount = 0x1000000 / kWordPageWords;
    std::vector<std::unique_ptr<WordPage>> m_pages;
    // Set once the last record is read: the half words nobody completed are
    // then handed out, from this word address on.
    bool m_flushingHalves = false;
    std::uint32_t m_halfCursor = 0;

    // Reading and writing go through one large buffer: HEX files of tens of
    // megabytes are read line by line and must not cost a system call a line.
    static constexpr std::size_t kBufferSize = 1 << 20;
    std::unique_ptr<char[]> m_buffer;  // allocated on first open, kept
    std::size_t m_bufferPos = 0;
    std::size_t m_bufferEnd = 0;
    bool m_sourceDrained = false;
    // A write the disk refused loses buffered data: the file can no longer be
    // completed, so every later write and the close report it.
    bool m_writeFailed = false;
    std::string m_line;
    HexRecord m_record;
};
