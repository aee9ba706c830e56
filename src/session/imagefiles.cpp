#include "session/imagefiles.h"

#include "chipdb/chiprecord.h"
#include "config/configgrid.h"
#include "files/filesystem.h"
#include "files/imagescratch.h"
#include "image/tmyhexarea.h"
#include "image/tworkhexfile.h"
#include "text/cp1251.h"
#include "text/operatormessages.h"

namespace {

constexpr std::string_view kUnexpected = "Непредвиденная ошибка."_w;

std::string orUnexpected(std::string text) { return text.empty() ? std::string(kUnexpected) : text; }

// A HEX record carries 16 data bytes: 8 words of two bytes or 16 of one.
constexpr int kWordsPerRecordWide = 8;
constexpr int kWordsPerRecordNarrow = 16;

}  // namespace

ImageFiles::ImageFiles(const ChipRecord& chip, const ChipImage& image, TWorkHexFile& codec, OperatorMessages& messages)
    : m_chip(chip), m_image(image), m_codec(codec), m_messages(messages), m_fileSystem(&platformFileSystem()) {}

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

std::array<TMyHexArea*, 3> ImageFiles::fileAreas() const {
    const auto present = m_image.presentAreas(m_chip);
    return {present[ChipImage::kProg], present[ChipImage::kData], present[ChipImage::kId]};
}

void ImageFiles::showError(std::string_view text) { m_messages.inform(OperatorMessages::Title::kError, text); }

void ImageFiles::refreshViews() {
    for (TMyHexArea* area : m_image.presentAreas(m_chip))
        if (area != nullptr) area->myRefresh();
}

int ImageFiles::LoadHexImage(std::string_view path) {
    m_codec.prFormatData = usesWordFormat(m_chip) ? TFormatData::fdWord : TFormatData::fdByte;
    std::string error;
    bool allPlaced = true;
    if (!m_codec.myOpenRead(path)) {
        error = orUnexpected(m_codec.myErrorText());
    } else {
        bool failed = false;
        DataText block;
        while (!m_codec.atEnd()) {
            if (!m_codec.myReadBlock(block)) {
                failed = true;
                break;
            }
            if (m_codec.atEnd()) break;
            const PlaceResult placed = PlaceData(m_chip, m_image, block);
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

    int result = 0;
    if (error.empty()) {
        if (!allPlaced) m_messages.inform(OperatorMessages::Title::kMessage, dataLossText());
        result = 1;
    } else {
        showError(error);
    }
    refreshViews();
    return result;
}

bool ImageFiles::LoadBinImage(std::string_view path) {
    const auto present = m_image.presentAreas(m_chip);
    TMyHexArea* const areas[] = {present[ChipImage::kProg], present[ChipImage::kData]};
    if (areas[0] == nullptr && areas[1] == nullptr) {
        showError(kUnexpected);
        return false;
    }
    bool complete = true;
    for (TMyHexArea* area : areas) {
        if (area == nullptr) continue;
        bool areaComplete = true;
        if (!area->myLoadBin(path, areaComplete)) {
            showError(orUnexpected(area->prStError()));
            return false;
        }
        complete = complete && areaComplete;
    }
    if (!complete) m_messages.inform(OperatorMessages::Title::kMessage, dataLossText());
    return true;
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
    if (m_chip.hasCfgArea() && m_image.cfg != nullptr) {
        m_image.cfg->myPntBegin();
        for (;;) {
            bool done = false;
            block = m_image.cfg->myReadConfig(wordsPerRecord, done);
            if (block.empty()) break;
            if (!m_codec.myWriteBlock(block)) return false;
        }
    }
    return true;
}

int ImageFiles::SaveHexImage(std::string_view path) {
    const bool words = usesWordFormat(m_chip);
    m_codec.prFormatData = words ? TFormatData::fdWord : TFormatData::fdByte;
    ImageScratch scratch(*m_fileSystem, path);
    if (!m_codec.myOpenWrite(scratch.path())) {
        const std::string codecText = m_codec.myErrorText();
        scratch.discard();
        showError(scratch.targetText(orUnexpected(codecText)));
        return 0;
    }
    std::string error;
    if (!writeHexAreas(words ? kWordsPerRecordWide : kWordsPerRecordNarrow, error)) {
        const std::string codecText = m_codec.myErrorText();
        m_codec.myClose();
        scratch.discard();
        showError(scratch.targetText(!codecText.empty() ? codecText : orUnexpected(error)));
        return 0;
    }
    if (!m_codec.myClose()) {
        const std::string codecText = m_codec.myErrorText();
        scratch.discard();
        showError(scratch.targetText(orUnexpected(codecText)));
        return 0;
    }
    if (!scratch.commit()) {
        showError(scratch.commitErrorText());
        return 0;
    }
    // Only now is the image in the operator's file, so only now may the
    // views drop their red marks.
    for (TMyHexArea* area : fileAreas()) {
        if (area == nullptr) continue;
        if (!area->myAcceptData()) {
            showError(orUnexpected(area->prStError()));
            return 0;
        }
    }
    return 1;
}

bool ImageFiles::SaveBinImage(std::string_view path) {
    const auto present = m_image.presentAreas(m_chip);
    TMyHexArea* const areas[] = {present[ChipImage::kProg], present[ChipImage::kData]};
    if (areas[0] == nullptr && areas[1] == nullptr) {
        showError(kUnexpected);
        return false;
    }
    for (TMyHexArea* area : areas) {
        if (area == nullptr) continue;
        ImageScratch scratch(*m_fileSystem, path);
        if (!area->mySaveBin(scratch.path())) {
            scratch.discard();
            showError(scratch.targetText(orUnexpected(area->prStError())));
            return false;
        }
        if (!scratch.commit()) {
            showError(scratch.commitErrorText());
            return false;
        }
        if (!area->myAcceptData()) {
            showError(orUnexpected(area->prStError()));
            return false;
        }
    }
    return true;
}
