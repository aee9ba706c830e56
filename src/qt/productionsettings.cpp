#include "qt/productionsettings.h"

#include <QSettings>
#include <QSysInfo>
#include <filesystem>

#include "files/filesystem.h"
#include "files/recordfile.h"
#include "floor/floorstore.h"
#include "production/serialjournal.h"
#include "qt/filedigest.h"
#include "qt/joboptionsstore.h"
#include "qt/stationline.h"
#include "session/chipsession.h"
#include "text/cp1251.h"
#include "text/hextext.h"

namespace {
const QString kSerialFile = QStringLiteral("production/SerialFile");
const QString kSerialAt = QStringLiteral("production/SerialAt");
const QString kSerialFormat = QStringLiteral("production/SerialFormat");
const QString kSerialWords = QStringLiteral("production/SerialWords");
const QString kSerialFirst = QStringLiteral("production/SerialFirst");
const QString kPorts = QStringLiteral("station/Ports");
const QString kStartKey = QStringLiteral("station/StartKey");
const QString kOperatorMode = QStringLiteral("station/OperatorMode");
const QString kImage = QStringLiteral("station/Image");

std::string text(const QString& value) { return value.toStdString(); }
QString text(const std::string& value) { return QString::fromStdString(value); }

bool synced(QSettings& settings) {
    settings.sync();
    return settings.status() == QSettings::NoError;
}

std::string w(const std::string& utf8) { return cp1251::fromUtf8Lossy(utf8); }

// A batch of the production floor: its numbers on a connection of their
// own, its counts asked of the floor, over every station that works it.
class FloorProductionBatch final : public ProductionBatch {
public:
    FloorProductionBatch(std::unique_ptr<FloorStore> store, FloorBatch batch, std::unique_ptr<SerialSource> serials)
        : m_store(std::move(store)), m_batch(std::move(batch)), m_serials(std::move(serials)) {}

    std::string name() const override { return m_batch.name; }
    SerialSource& serials() override { return *m_serials; }
    std::optional<BatchTally> tally(std::string& error) const override {
        const std::optional<FloorTally> tally = m_store->tally(m_batch.name, error);
        if (!tally) return std::nullopt;
        return BatchTally{tally->passed, tally->failed};
    }

private:
    std::unique_ptr<FloorStore> m_store;
    FloorBatch m_batch;
    std::unique_ptr<SerialSource> m_serials;
};

// The floor's batch the settings name, fit for this chip and image.
OpenedBatch openFloorBatch(const ProductionSettings& settings, const ChipSession& session, const QString& imageFile) {
    OpenedBatch opened;
    std::string error;
    std::unique_ptr<FloorStore> store = FloorStore::connect(text(settings.floorConnection.trimmed()), error);
    if (!store) {
        opened.refusal = std::string("Нет связи с производственной базой: "_w) + w(error);
        return opened;
    }
    const std::string name = text(settings.floorBatch.trimmed());
    std::optional<FloorBatch> batch = store->batch(name, error);
    if (!batch) {
        opened.refusal = std::string("Партия "_w) + w(name) + ": " + w(error);
        return opened;
    }
    const std::string chip = cp1251::toUtf8(session.chip().qualifiedName());
    if (batch->chip != chip) {
        opened.refusal = std::string("Партия "_w) + w(batch->name) + std::string(" - для микросхемы "_w) +
                         w(batch->chip) + std::string(", а выбрана "_w) + w(chip) + ".";
        return opened;
    }
    const std::string sha = imageFile.isEmpty() ? std::string() : fileSha256(imageFile);
    if (sha != batch->imageSha256) {
        opened.refusal = std::string("Образ не тот, что у партии "_w) + w(batch->name) + " (SHA-256 " +
                         batch->imageSha256 + std::string("): откройте файл образа партии."_w);
        return opened;
    }
    SerialCheck check;
    if (std::string unsuited = serialStampError(session.chip(), batch->stamp); !unsuited.empty()) {
        check.problem = SerialProblem::kUnsuited;
        check.detail = std::move(unsuited);
    } else {
        check = checkStampPlace(session, batch->stamp);
    }
    if (check) {
        opened.refusal = serialProblemText(check, batch->stamp);
        return opened;
    }
    std::unique_ptr<SerialSource> serials = store->serials(*batch, QSysInfo::machineHostName().toStdString(), error);
    if (!serials) {
        opened.refusal = std::string("Нет связи с производственной базой: "_w) + w(error);
        return opened;
    }
    opened.stamp = batch->stamp;
    opened.batch = std::make_unique<FloorProductionBatch>(std::move(store), std::move(*batch), std::move(serials));
    return opened;
}
}  // namespace

ProductionSettingsStore::ProductionSettingsStore(QString iniPath) : m_iniPath(std::move(iniPath)) {}

ProductionSettings ProductionSettingsStore::production() const {
    const QSettings settings(m_iniPath, QSettings::IniFormat);
    ProductionSettings production;
    production.serialFile = settings.value(kSerialFile).toString();
    production.stamp.address = text(settings.value(kSerialAt).toString());
    production.stamp.format = text(settings.value(kSerialFormat).toString());
    production.stamp.words = text(settings.value(kSerialWords).toString());
    production.serialFirst = settings.value(kSerialFirst).toString();
    // The floor's keys are JobOptionsStore's, which the command line reads.
    const JobOptionsStore floor(m_iniPath);
    production.floorConnection = floor.floorConnection();
    production.floorBatch = floor.floorBatch();
    return production;
}

StationSettings ProductionSettingsStore::station() const {
    const QSettings settings(m_iniPath, QSettings::IniFormat);
    StationSettings station;
    const QString ports = settings.value(kPorts).toString();
    if (!ports.isEmpty()) station.ports = ports.split(u',');
    station.startKey = settings.value(kStartKey).toString();
    station.operatorMode = settings.value(kOperatorMode, false).toBool();
    station.image = settings.value(kImage).toString();
    return station;
}

bool ProductionSettingsStore::save(const ProductionSettings& production) const {
    QSettings settings(m_iniPath, QSettings::IniFormat);
    settings.setValue(kSerialFile, production.serialFile);
    settings.setValue(kSerialAt, text(production.stamp.address));
    settings.setValue(kSerialFormat, text(production.stamp.format));
    settings.setValue(kSerialWords, text(production.stamp.words));
    settings.setValue(kSerialFirst, production.serialFirst);
    return synced(settings);
}

bool ProductionSettingsStore::save(const StationSettings& station) const {
    QSettings settings(m_iniPath, QSettings::IniFormat);
    settings.setValue(kPorts, station.ports.join(u','));
    settings.setValue(kStartKey, station.startKey);
    settings.setValue(kOperatorMode, station.operatorMode);
    settings.setValue(kImage, station.image);
    return synced(settings);
}

std::optional<QStringList> floorBatchNames(const QString& connection, std::string& error) {
    const std::unique_ptr<FloorStore> store = FloorStore::connect(text(connection.trimmed()), error);
    if (!store) return std::nullopt;
    const std::optional<std::vector<FloorBatch>> batches = store->batches(error);
    if (!batches) return std::nullopt;
    QStringList names;
    for (const FloorBatch& batch : *batches) names << text(batch.name);
    return names;
}

std::string serialProblemText(const SerialCheck& check, const SerialStamp& stamp) {
    switch (check.problem) {
        case SerialProblem::kNone: return {};
        case SerialProblem::kAddress:
            return std::string("Адрес серийного номера должен быть шестнадцатеричным адресом слова (например, 7F0h)."_w);
        case SerialProblem::kFormat: return std::string("Формат серийного номера: retlw или raw."_w);
        case SerialProblem::kWords: return std::string("Число слов серийного номера: от 1 до 8."_w);
        case SerialProblem::kUnsuited: return std::string("Серийный номер не помещается: "_w) + w(check.detail);
        case SerialProblem::kImageWord:
            return std::string("Образ содержит свое слово "_w) + ValueToHex(check.word->value, 4) + std::string(" по адресу "_w) +
                   ValueToHex(check.word->address, 6) + std::string("h, которое заменил бы серийный номер."_w);
        case SerialProblem::kFirst: return std::string("Первый номер: десятичное число или шестнадцатеричное с h на конце."_w);
        case SerialProblem::kTooLarge:
            return std::string("Номер больше, чем вмещают "_w) + std::to_string(stamp.words) + std::string(" слов(а) ("_w) +
                   std::to_string(check.largest) + ").";
        case SerialProblem::kCounterFile: return std::string("Файл счетчика номеров: "_w) + w(check.detail);
    }
    return {};
}

OpenedBatch openProductionBatch(const ProductionSettings& settings, const ChipSession& session,
                                const QString& imageFile) {
    if (!settings.floorConnection.trimmed().isEmpty() && !settings.floorBatch.trimmed().isEmpty())
        return openFloorBatch(settings, session, imageFile);
    OpenedBatch opened;
    if (settings.serialFile.trimmed().isEmpty()) return opened;
    SerialStamp stamp;
    SerialCheck check = readSerialStamp(settings.stamp, session.chip(), stamp);
    const std::uint64_t largest = check.largest;
    if (!check) check = checkStampPlace(session, stamp);
    std::optional<std::uint64_t> first;
    if (!check && !settings.serialFirst.trimmed().isEmpty()) {
        first = serialNumberText(text(settings.serialFirst.trimmed()));
        if (!first) check.problem = SerialProblem::kFirst;
        else if (*first > largest) check.problem = SerialProblem::kTooLarge;
        check.largest = largest;
    }
    std::unique_ptr<SerialNumbers> numbers;
    if (!check) {
        const std::filesystem::path file(settings.serialFile.trimmed().toStdU16String());
        // A counter file made now starts from 1 unless told otherwise.
        check = openSerialCounter(platformFileSystem(), file, first.value_or(1), largest, numbers);
    }
    if (check) {
        opened.refusal = serialProblemText(check, stamp);
        return opened;
    }
    if (!numbers->mendedJournalFragment().empty())
        opened.warning = std::string("Последняя строка журнала номеров была оборвана; она перенесена в файл "_w) +
                         w(tornLinesPath(serialJournalPath(numbers->file())).string()) + ".";
    opened.stamp = stamp;
    opened.batch = std::make_unique<CounterFileBatch>(std::move(numbers));
    return opened;
}

bool openStationRecords(const ProductionSettings& settings, const JobOptions& options, const ChipSession& session,
                        const QString& imageFile, StationRecords& records, std::string& refusal,
                        std::string& warning) {
    OpenedBatch opened = openProductionBatch(settings, session, imageFile);
    if (!opened.refusal.empty()) {
        refusal = opened.refusal;
        return false;
    }
    warning = opened.warning;
    records.batch = std::move(opened.batch);
    records.stamp = opened.stamp;
    if (!options.logFile.empty()) {
        std::string error;
        records.log = ProductionLog::open(std::filesystem::path(std::u8string(options.logFile.begin(), options.logFile.end())),
                                          error);
        if (!records.log) {
            refusal = std::string("Не удалось открыть журнал производства: "_w) + w(error);
            return false;
        }
        if (!records.log->mendedFragment().empty())
            warning += std::string(warning.empty() ? "" : "\r") +
                       std::string("Последняя строка журнала производства была оборвана; она перенесена в файл "_w) +
                       w(tornLinesPath(records.log->path()).string()) + ".";
    }
    records.chip = cp1251::toUtf8(session.chip().qualifiedName());
    records.imageSha256 = imageFile.isEmpty() ? std::string() : fileSha256(imageFile);
    return true;
}
