#pragma once
// Whole images between files and the areas of the current chip: an Intel
// HEX file into every area, a BIN file into the program or the data area,
// and back. Each flow tells the operator itself how it went (one box per
// failure, the data-loss warning) and returns the same as a result, so that
// a front end without boxes (the command-line tool) reads it instead. Paths
// are Windows-1251 texts.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct ChipRecord;
class ChipSession;
class FileSystem;
class OperatorMessages;
class AreaImage;
class IntelHexFile;

struct ImageFileResult {
    // The file was read or written; a load that lost words is still ok.
    bool ok = false;
    // The error box's text when not ok (Windows-1251, lines joined by
    // carriage returns); empty otherwise.
    std::string error;
    // Some words of a loaded file found no area (the data-loss warning).
    bool dataLost = false;
    // The line of a HEX file the codec could not read, from 1; 0 when the
    // failure was no unreadable line.
    int line = 0;
    // A load: how many words of the file found no area (a BIN file: the
    // words past the end of its area, and a last odd byte of a two-byte
    // area), and the lowest word address among them; 0 and 0 when none.
    std::uint32_t lostWords = 0;
    std::uint32_t firstLost = 0;
    // A load: the file held at least one data word. A HEX file of nothing
    // but its end record holds none, and leaves the image as it was.
    bool hadData = false;
    // A load: the areas kept words, not blank, that the file did not set
    // (LoadCoverage): the image is more than the file.
    bool keptOtherWords = false;

    // A load that went through but is most likely the wrong file or the
    // wrong chip: it held no data, or words that no area took. Whoever
    // writes or compares the image says so first.
    bool inDoubt() const { return ok && (!hadData || lostWords > 0); }
};

class ImageFiles {
public:
    // All three outlive this object; the chip is read afresh by every call.
    ImageFiles(ChipSession& session, IntelHexFile& codec, OperatorMessages& messages);

    ImageFileResult LoadHexImage(std::string_view path);
    ImageFileResult LoadBinImage(std::string_view path);
    // A save replaces an existing file only once the new one is complete, so
    // a failure part-way leaves the old file whole.
    ImageFileResult SaveHexImage(std::string_view path);
    ImageFileResult SaveBinImage(std::string_view path);
    // As SaveHexImage (hex) or SaveBinImage, for a front end that loses the
    // image once it returns (the command line after a read). When the save
    // fails, the image goes into a file of the same format beside path or,
    // failing that too, in the system's temporary folder
    // (unsavedImagePath), and keptPath receives that file's path text;
    // empty when no copy could be made either. The result is that of the
    // save to path.
    ImageFileResult SaveImageOrKeep(std::string_view path, bool hex, std::string& keptPath);

    // The result of the last load, and how many loads there have been, so
    // that a front end can tell whether a command loaded a file.
    const ImageFileResult& lastLoad() const { return m_lastLoad; }
    std::uint64_t loadCount() const { return m_loadCount; }

    // A bound on the size in bytes of the file SaveHexImage (hex) or
    // SaveBinImage writes for chip, whatever the image holds, for checking
    // free space before the image even exists.
    static std::uint64_t savedSizeBound(const ChipRecord& chip, bool hex);

    // The data format of HEX files for the chip: words when some present
    // area other than the signature has a mask above 0xFF.
    static bool usesWordFormat(const ChipRecord& chip);

    // The file system the saves make their files durable and rename them
    // through; the platform's unless a test replaces it. Not owned.
    void setFileSystem(FileSystem& fileSystem) { m_fileSystem = &fileSystem; }

    // The data-loss warning's text, lines joined by carriage returns.
    static std::string dataLossText();

private:
    ImageFileResult failed(std::string_view text, int line = 0);
    // Keeps a load's result for lastLoad.
    ImageFileResult loaded(ImageFileResult result);
    void refreshViews();
    // The present areas a HEX file carries: program, data, identifier. The
    // signature is the chip's own and never goes into a file.
    std::array<AreaImage*, 3> fileAreas();
    // The present areas a BIN file fills or takes: program and data (a chip
    // that may use BIN has only one of them).
    std::array<AreaImage*, 2> binAreas();
    // Writes the program, data and identifier areas, then the configuration
    // words, to the open codec. On a failure of an area, error is its text.
    bool writeHexAreas(int wordsPerRecord, std::string& error);

    ChipSession& m_session;
    IntelHexFile& m_codec;
    OperatorMessages& m_messages;
    FileSystem* m_fileSystem;
    ImageFileResult m_lastLoad;
    std::uint64_t m_loadCount = 0;
};
