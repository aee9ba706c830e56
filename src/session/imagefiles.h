#pragma once
// Whole images between files and the areas of the current chip: an Intel
// HEX file into every area, a BIN file into the program or the data area,
// and back. Each flow tells the operator itself how it went (one box per
// failure, the data-loss warning) and returns a result the file commands use
// to update the window. Paths are Windows-1251 texts.

#include <array>
#include <string>
#include <string_view>

#include "session/chipimage.h"

struct ChipRecord;
class FileSystem;
class OperatorMessages;
class TWorkHexFile;

class ImageFiles {
public:
    // All four outlive this object; the chip is read afresh by every call.
    ImageFiles(const ChipRecord& chip, const ChipImage& image, TWorkHexFile& codec, OperatorMessages& messages);

    // 1 when the file was read (also after a data-loss warning), 0 after an
    // error.
    int LoadHexImage(std::string_view path);
    bool LoadBinImage(std::string_view path);
    // A save replaces an existing file only once the new one is complete, so
    // a failure part-way leaves the old file whole.
    int SaveHexImage(std::string_view path);
    bool SaveBinImage(std::string_view path);

    // The data format of HEX files for the chip: words when some present
    // area other than the signature has a mask above 0xFF.
    static bool usesWordFormat(const ChipRecord& chip);

    // The file system the saves make their files durable and rename them
    // through; the platform's unless a test replaces it. Not owned.
    void setFileSystem(FileSystem& fileSystem) { m_fileSystem = &fileSystem; }

    // The data-loss warning's text, lines joined by carriage returns.
    static std::string dataLossText();

private:
    void showError(std::string_view text);
    void refreshViews();
    // The present areas a HEX file carries: program, data, identifier. The
    // signature is the chip's own and never goes into a file.
    std::array<TMyHexArea*, 3> fileAreas() const;
    // Writes the program, data and identifier areas, then the configuration
    // words, to the open codec. On a failure of an area, error is its text.
    bool writeHexAreas(int wordsPerRecord, std::string& error);

    const ChipRecord& m_chip;
    ChipImage m_image;
    TWorkHexFile& m_codec;
    OperatorMessages& m_messages;
    FileSystem* m_fileSystem;
};
