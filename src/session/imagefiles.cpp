#include "session/imagefiles.h"

#include "chipdb/chiprecord.h"
#include "files/filesystem.h"
#include "files/imagescratch.h"
#include "image/tworkhexfile.h"
#include "session/chipsession.h"
#include "text/cp1251.h"
#include "text/operatormessages.h"

namespace {

constexpr std::string_view kUnexpected = "Непредвиденная ошибка."_w;

std::string orUnexpected(std::string text) { return text.empty() ? std::string(kUnexpected) : text; }

// A HEX record carries 16 data bytes: 8 words of two bytes or 16 of one.
constexpr int kWordsPerRecordWide = 8;
constexpr int kWordsPerRecordNarrow = 16;

}  // namespace

ImageFiles::ImageFiles(ChipSession& session, TWorkHexFile& codec, OperatorMessages& messages)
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

std::array<TMyHexArea*, 3> ImageFiles::fileAreas() {
    const auto present = m_session.presentAreas();
    return {present[ChipSession::kProg], present[ChipSession::kData], present[ChipSession::kId]};
}

std::array<TMyHexArea*, 2> ImageFiles::binAreas() {
    const auto present = m_session.presentAreas();
    return {present[ChipSession::kProg], present[ChipSession::kData]};
}

ImageFileResult ImageFiles::failed(std::string_view text, int line) {
    m_messages.inform(OperatorMessages::Title::kError, text);
    return {false, std::string(text), false, line};
}

void ImageFiles::refreshViews() {
    for (TMyHexArea* area : m_session.presentAreas())
        if (area != nullptr) area->myRefresh();
}

ImageFileResult ImageFiles::LoadHexImage(std::string_view path) {
    m_codec.prFormatData = usesWordFormat(m_session.chip()) ? TFormatData::fdWord : TFormatData::fdByte;
    std::string error;
    int badLine = 0;
    bool allPlaced = true;
    if (!m_codec.myOpenRead(path)) {
        error = orUnexpected(m_codec.myErrorText());
    } else {
        bool failed = false;
        DataText block;
        while (!m_codec.atEnd()) {
            if (!m_codec.myReadBlock(block)) {
                failed = true;
                if (m_codec.errorCode() == TWorkHexFile::kBadDataRead) badLine = m_codec.lineNumber();
                break;
            }
            if (m_codec.atEnd()) break;
            const ChipSession::PlaceResult placed = m_session.placeData(block);
            if (!placed.error.empty()) {
                error = placed.error;
                failed = true;
                break;
            }
            if (!placed.placed) allPlaced = false;
        }
        if (failed) {
            // The first failure is the one to show, not what closing adds.
            const std::string codecText = m_codec.myErrorText();
            m_codec.myClose();
            if (error.empty()) error = orUnexpected(codecText);
        } else if (!m_codec.myClose()) {
            error = orUnexpected(m_codec.myErrorText());
        }
    }

    ImageFileResult result;
    if (error.empty()) {
        if (!allPlaced) m_messages.inform(OperatorMessages::Title::kMessage, dataLossText());
        result = {true, {}, !allPlaced, 0};
    } else {
        result = failed(error, badLine);
    }
    refreshViews();
    return result;
}

ImageFileResult ImageFiles::LoadBinImage(std::string_view path) {
    const auto areas = binAreas();
    if (areas[0] == nullptr && areas[1] == nullptr) return failed(kUnexpected);
    bool complete = true;
    for (TMyHexArea* area : areas) {
        if (area == nullptr) continue;
        bool areaComplete = true;
        if (!area->myLoadBin(path, areaComplete)) return failed(orUnexpected(area->prStError()));
        complete = complete && areaComplete;
    }
    if (!complete) m_messages.inform(OperatorMessages::Title::kMessage, dataLossText());
    return {true, {}, !complete, 0};
}

bool ImageFiles::writeHexAreas(int wordsPerRecord, std::string& error) {
    DataText block;
    for (TMyHexArea* area : fileAreas()) {
        if (area == nullptr) continue;
        area->myDataBegin();
        for (;;) {
            if (!area->myReadData(wordsPerRecord, block)) {
                error = area->prStError();
                return false;
            }
            if (block.empty()) break;
            if (!m_codec.myWriteBlock(block)) return false;
        }
    }
    if (ConfigGrid* cfg = m_session.presentConfig()) {
        cfg->myPntBegin();
        for (;;) {
            bool done = false;
            block = cfg->myReadConfig(wordsPerRecord, done);
            if (block.empty()) break;
            if (!m_codec.myWriteBlock(block)) return false;
        }
    }
    return true;
}

ImageFileResult ImageFiles::SaveHexImage(std::string_view path) {
    const bool words = usesWordFormat(m_session.chip());
    m_codec.prFormatData = words ? TFormatData::fdWord : TFormatData::fdByte;
    ImageScratch scratch(*m_fileSystem, path);
    if (!m_codec.myOpenWrite(scratch.path())) {
        const std::string codecText = m_codec.myErrorText();
        scratch.discard();
        return failed(scratch.targetText(orUnexpected(codecText)));
    }
    std::string error;
    if (!writeHexAreas(words ? kWordsPerRecordWide : kWordsPerRecordNarrow, error)) {
        const std::string codecText = m_codec.myErrorText();
        m_codec.myClose();
        scratch.discard();
        return failed(scratch.targetText(!codecText.empty() ? codecText : orUnexpected(error)));
    }
    if (!m_codec.myClose()) {
        const std::string codecText = m_codec.myErrorText();
        scratch.discard();
        return failed(scratch.targetText(orUnexpected(codecText)));
    }
    if (!scratch.commit()) return failed(scratch.commitErrorText());
    // Only now is the image in the operator's file, so only now may the
    // views drop their red marks.
    for (TMyHexArea* area : fileAreas()) {
        if (area == nullptr) continue;
        if (!area->myAcceptData()) return failed(orUnexpected(area->prStError()));
    }
    return {true, {}, false, 0};
}

ImageFileResult ImageFiles::SaveBinImage(std::string_view path) {
    const auto areas = binAreas();
    if (areas[0] == nullptr && areas[1] == nullptr) return failed(kUnexpected);
    for (TMyHexArea* area : areas) {
        if (area == nullptr) continue;
        ImageScratch scratch(*m_fileSystem, path);
        if (!area->mySaveBin(scratch.path())) {
            scratch.discard();
            return failed(scratch.targetText(orUnexpected(area->prStError())));
        }
        if (!scratch.commit()) return failed(scratch.commitErrorText());
        if (!area->myAcceptData()) return failed(orUnexpected(area->prStError()));
    }
    return {true, {}, false, 0};
}
