#include "session/imagefiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "chipdb/chiprecord.h"
#include "files/filesystem.h"
#include "files/imagescratch.h"
#include "files/linktarget.h"
#include "image/intelhexfile.h"
#include "session/chipsession.h"
#include "session/loadcoverage.h"
#include "text/cp1251.h"
#include "text/operatormessages.h"

namespace {

constexpr std::string_view kUnexpected = "Непредвиденная ошибка."_w;

std::string orUnexpected(std::string text) { return text.empty() ? std::string(kUnexpected) : text; }

// A HEX record carries 16 data bytes: 8 words of two bytes or 16 of one.
constexpr int kWordsPerRecordWide = 8;
constexpr int kWordsPerRecordNarrow = 16;

}  // namespace

ImageFiles::ImageFiles(ChipSession& session, IntelHexFile& codec, OperatorMessages& messages)
    : m_session(session), m_codec(codec), m_messages(messages), m_fileSystem(&platformFileSystem()) {}

bool ImageFiles::usesWordFormat(const ChipRecord& chip) {
    constexpr std::uint16_t kByteMask = 0xFF;
    // The signature is only ever read from the chip, never written to a
    // file, so its width has no say in the file's format.
    return (chip.hasProgArea() && chip.ProgMask > kByteMask) || (chip.hasDataArea() && chip.DataMask > kByteMask) ||
           (chip.hasIdArea() && chip.IdMask > kByteMask) || (chip.hasCfgArea() && chip.CfgMask > kByteMask);
}

std::string ImageFiles::dataLossText() {
    const std::string indent(15, ' ');
    std::string text("В процессе загрузки были утеряны данные."_w);
    text += '\r';
    text += "Возможные причины:"_w;
    text += '\r';
    text += indent;
    text += "- Неправильно выбрана микросхема,"_w;
    text += '\r';
    text += indent;
    text += "- Неправильный формат файла"_w;
    return text;
}

std::array<AreaImage*, 3> ImageFiles::fileAreas() {
    const auto present = m_session.presentAreas();
    return {present[ChipSession::kProg], present[ChipSession::kData], present[ChipSession::kId]};
}

std::array<AreaImage*, 2> ImageFiles::binAreas() {
    const auto present = m_session.presentAreas();
    return {present[ChipSession::kProg], present[ChipSession::kData]};
}

ImageFileResult ImageFiles::failed(std::string_view text, int line) {
    m_messages.inform(OperatorMessages::Title::kError, text);
    return {false, std::string(text), false, line};
}

void ImageFiles::refreshViews() {
    for (AreaImage* area : m_session.presentAreas())
        if (area != nullptr) area->refreshView();
}

ImageFileResult ImageFiles::loaded(ImageFileResult result) {
    m_lastLoad = result;
    ++m_loadCount;
    return result;
}

ImageFileResult ImageFiles::LoadHexImage(std::string_view path) {
    m_codec.wordFormat = usesWordFormat(m_session.chip()) ? HexWordFormat::kWord : HexWordFormat::kByte;
    std::string error;
    int badLine = 0;
    ImageFileResult counted;
    LoadCoverage coverage(m_session);
    if (!m_codec.openRead(path)) {
        error = orUnexpected(m_codec.errorText());
    } else {
        bool failed = false;
        DataText block;
        while (!m_codec.atEnd()) {
            if (!m_codec.readBlock(block)) {
                failed = true;
                if (m_codec.errorCode() == IntelHexFile::kBadDataRead) badLine = m_codec.lineNumber();
                break;
            }
            if (m_codec.atEnd()) break;
            counted.hadData = true;
            if (const std::optional<std::uint32_t> start = DataTextAddress(block))
                coverage.cover(*start, (block.size() - kDataTextAddressDigits) / kDataTextWordDigits);
            const ChipSession::PlaceResult placed = m_session.placeData(block);
            if (!placed.error.empty()) {
                error = placed.error;
                failed = true;
                break;
            }
            if (placed.lostWords > 0 && (counted.lostWords == 0 || placed.firstLost < counted.firstLost))
                counted.firstLost = placed.firstLost;
            counted.lostWords += placed.lostWords;
        }
        if (failed) {
            // The first failure is the one to show, not what closing adds.
            const std::string codecText = m_codec.errorText();
            m_codec.close();
            if (error.empty()) error = orUnexpected(codecText);
        } else if (!m_codec.close()) {
            error = orUnexpected(m_codec.errorText());
        }
    }

    ImageFileResult result;
    if (error.empty()) {
        const bool lost = counted.lostWords > 0;
        if (lost) m_messages.inform(OperatorMessages::Title::kMessage, dataLossText());
        result = counted;
        result.ok = true;
        result.dataLost = lost;
        result.keptOtherWords = coverage.othersKept();
    } else {
        result = failed(error, badLine);
    }
    refreshViews();
    return loaded(result);
}

ImageFileResult ImageFiles::LoadBinImage(std::string_view path) {
    const auto areas = binAreas();
    if (areas[0] == nullptr && areas[1] == nullptr) return loaded(failed(kUnexpected));
    std::error_code sizeError;
    const std::uintmax_t bytes = std::filesystem::file_size(cp1251::toFsPath(path), sizeError);
    ImageFileResult result;
    result.ok = true;
    result.hadData = !sizeError && bytes > 0;
    LoadCoverage coverage(m_session);
    for (AreaImage* area : areas) {
        if (area == nullptr) continue;
        bool areaComplete = true;
        if (!area->loadBin(path, areaComplete)) return loaded(failed(orUnexpected(area->errorText())));
        // The file's words from the area's start, then blank words to its end.
        coverage.cover(static_cast<std::uint32_t>(area->start()), static_cast<std::uint64_t>(area->size()));
        result.dataLost = result.dataLost || !areaComplete;
        if (sizeError) continue;
        // The words past the area's end, one or two file bytes each as the
        // area reads them, and a last odd byte of a two-byte area: half a
        // word, which the area drops wherever it stands.
        const bool byteWide = area->mask() < 0x100;
        const std::uintmax_t wholeWords = byteWide ? bytes : bytes / 2;
        const bool halfWord = !byteWide && bytes % 2 != 0;
        const auto size = static_cast<std::uintmax_t>(area->size());
        const std::uintmax_t lost = (wholeWords > size ? wholeWords - size : 0) + (halfWord ? 1 : 0);
        if (lost == 0) continue;
        const auto first = static_cast<std::uint32_t>(area->start() + std::min(wholeWords, size));
        if (result.lostWords == 0 || first < result.firstLost) result.firstLost = first;
        result.lostWords += static_cast<std::uint32_t>(std::min<std::uintmax_t>(lost, 0xFFFFFFFFu));
        result.dataLost = true;
    }
    result.keptOtherWords = coverage.othersKept();
    if (result.dataLost) m_messages.inform(OperatorMessages::Title::kMessage, dataLossText());
    return loaded(result);
}

bool ImageFiles::writeHexAreas(int wordsPerRecord, std::string& error) {
    DataText block;
    for (AreaImage* area : fileAreas()) {
        if (area == nullptr) continue;
        area->beginReading();
        for (;;) {
            if (!area->readData(wordsPerRecord, block)) {
                error = area->errorText();
                return false;
            }
            if (block.empty()) break;
            if (!m_codec.writeBlock(block)) return false;
        }
    }
    if (ConfigGrid* cfg = m_session.presentConfig()) {
        cfg->beginReading();
        for (;;) {
            bool done = false;
            block = cfg->readWords(wordsPerRecord, done);
            if (block.empty()) break;
            if (!m_codec.writeBlock(block)) return false;
        }
    }
    return true;
}

ImageFileResult ImageFiles::SaveHexImage(std::string_view path) {
    const bool words = usesWordFormat(m_session.chip());
    m_codec.wordFormat = words ? HexWordFormat::kWord : HexWordFormat::kByte;
    ImageScratch scratch(*m_fileSystem, path);
    if (!m_codec.openWrite(scratch.path())) {
        const std::string codecText = m_codec.errorText();
        scratch.discard();
        return failed(scratch.targetText(orUnexpected(codecText)));
    }
    std::string error;
    if (!writeHexAreas(words ? kWordsPerRecordWide : kWordsPerRecordNarrow, error)) {
        const std::string codecText = m_codec.errorText();
        m_codec.close();
        scratch.discard();
        return failed(scratch.targetText(!codecText.empty() ? codecText : orUnexpected(error)));
    }
    if (!m_codec.close()) {
        const std::string codecText = m_codec.errorText();
        scratch.discard();
        return failed(scratch.targetText(orUnexpected(codecText)));
    }
    if (!scratch.commit()) return failed(scratch.commitErrorText());
    // Only now is the image in the operator's file, so only now may the
    // views drop their red marks.
    for (AreaImage* area : fileAreas()) {
        if (area == nullptr) continue;
        if (!area->acceptImage()) return failed(orUnexpected(area->errorText()));
    }
    return {true, {}, false, 0};
}

ImageFileResult ImageFiles::SaveImageOrKeep(std::string_view path, bool hex, std::string& keptPath) {
    keptPath.clear();
    const ImageFileResult result = hex ? SaveHexImage(path) : SaveBinImage(path);
    if (result.ok) return result;
    const std::filesystem::path target = linkTarget(cp1251::toFsPath(path));
    std::error_code error;
    const std::filesystem::path folders[] = {target.parent_path().empty() ? std::filesystem::path(".")
                                                                          : target.parent_path(),
                                             std::filesystem::temp_directory_path(error)};
    for (const std::filesystem::path& folder : folders) {
        if (folder.empty()) continue;
        const std::filesystem::path kept = unsavedImagePath(folder, target);
        if (kept.empty()) continue;
        const std::string keptText = cp1251::fromFsPath(kept);
        // A name the code page cannot spell would be written somewhere else.
        if (cp1251::toFsPath(keptText) != kept) continue;
        if ((hex ? SaveHexImage(keptText) : SaveBinImage(keptText)).ok) {
            keptPath = keptText;
            break;
        }
    }
    return result;
}

std::uint64_t ImageFiles::savedSizeBound(const ChipRecord& chip, bool hex) {
    struct Area {
        bool present;
        std::uint64_t words;
        std::uint16_t mask;
    };
    const Area fileAreas[] = {{chip.hasProgArea(), chip.ProgSize, chip.ProgMask},
                              {chip.hasDataArea(), chip.DataSize, chip.DataMask},
                              {chip.hasIdArea(), chip.IdSize, chip.IdMask},
                              {chip.hasCfgArea(), chip.CfgSize, chip.CfgMask}};
    if (!hex) {
        // Each BIN area is written to the same file in turn: the larger stays.
        std::uint64_t largest = 0;
        for (std::size_t i = 0; i < 2; ++i)
            if (fileAreas[i].present)
                largest = std::max(largest, fileAreas[i].words * (fileAreas[i].mask < 0x100 ? 1u : 2u));
        return largest;
    }
    const bool words = usesWordFormat(chip);
    const std::uint64_t perRecord = words ? kWordsPerRecordWide : kWordsPerRecordNarrow;
    // ":", count, address, type, 16 data bytes, checksum, CR LF; an
    // extended linear address record ":02000004HHHHCC" with its CR LF.
    constexpr std::uint64_t kDataLine = 1 + 2 + 4 + 2 + 2 * 16 + 2 + 2;
    constexpr std::uint64_t kAddressLine = 1 + 2 + 4 + 2 + 4 + 2 + 2;
    constexpr std::uint64_t kEndLine = 1 + 2 + 4 + 2 + 2 + 2;
    std::uint64_t bound = kEndLine;
    for (const Area& area : fileAreas) {
        if (!area.present) continue;
        const std::uint64_t bytes = area.words * (words ? 2 : 1);
        // One record more for a run the codec splits, and an address record
        // at the area's start and at every 64 KiB it crosses.
        bound += ((area.words + perRecord - 1) / perRecord + 1) * kDataLine;
        bound += (bytes / 0x10000 + 2) * kAddressLine;
    }
    return bound;
}

ImageFileResult ImageFiles::SaveBinImage(std::string_view path) {
    const auto areas = binAreas();
    if (areas[0] == nullptr && areas[1] == nullptr) return failed(kUnexpected);
    for (AreaImage* area : areas) {
        if (area == nullptr) continue;
        ImageScratch scratch(*m_fileSystem, path);
        if (!area->saveBin(scratch.path())) {
            scratch.discard();
            return failed(scratch.targetText(orUnexpected(area->errorText())));
        }
        if (!scratch.commit()) return failed(scratch.commitErrorText());
        if (!area->acceptImage()) return failed(orUnexpected(area->errorText()));
    }
    return {true, {}, false, 0};
}
