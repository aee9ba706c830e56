#pragma once
// The production settings of the window, kept in the program's own
// settings.ini beside the job options (joboptionsstore.h), never in the
// state file:
//   [production] SerialFile, SerialAt, SerialFormat, SerialWords,
//                SerialFirst: the units' numbers from a counter file, as
//                the command line's --serial-file/--serial-at/
//                --serial-format/--serial-words/--serial take them; no
//                SerialFile: the units are not numbered.
//   [floor]      Connection, Batch: a production floor's batch (the
//                floor's connection text, never with its password, and the
//                batch's name), kept by JobOptionsStore, which the command
//                line reads too; with both set the units' numbers and the
//                batch's counts come from the floor, not a counter file.
//   [station]    Ports: the switched-on tiles ("COM1,COM3"); StartKey: the
//                foot switch's key besides Enter ("F12"; empty: none);
//                OperatorMode: the program opens into the station with
//                the chip, image and batch fixed; Image: the image file
//                operator mode opens.
// A missing file or key means what the program did before it had them.
//
// Where the units' numbers come from is decided in one place
// (openProductionBatch): the floor's batch when one is set, else the
// counter file.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>

#include "production/productionbatch.h"
#include "production/serialsettings.h"

class ChipSession;

struct ProductionSettings {
    QString serialFile;  // empty: no numbers
    SerialStampText stamp;
    QString serialFirst;  // the first number of a counter file not made yet
    QString floorConnection;  // empty: no floor
    QString floorBatch;
    friend bool operator==(const ProductionSettings&, const ProductionSettings&) = default;
};

struct StationSettings {
    QStringList ports;
    QString startKey;
    bool operatorMode = false;
    QString image;
    friend bool operator==(const StationSettings&, const StationSettings&) = default;
};

class ProductionSettingsStore {
public:
    explicit ProductionSettingsStore(QString iniPath);

    ProductionSettings production() const;
    StationSettings station() const;
    // False when the file cannot be written.
    bool save(const ProductionSettings& settings) const;
    bool save(const StationSettings& settings) const;

    const QString& iniPath() const { return m_iniPath; }

private:
    QString m_iniPath;
};

// The batch the settings name, opened for this session's chip and image,
// with where its numbers go.
struct OpenedBatch {
    std::unique_ptr<ProductionBatch> batch;  // none: units not numbered (or refused)
    std::optional<SerialStamp> stamp;
    // Why the settings cannot be used (Windows-1251, for the operator);
    // empty when they can.
    std::string refusal;
    // Worth telling, the batch opened all the same (Windows-1251).
    std::string warning;
};
// imageFile: the image's file, whose SHA-256 a floor's batch must have.
OpenedBatch openProductionBatch(const ProductionSettings& settings, const ChipSession& session,
                                const QString& imageFile);
// The names of the floor's batches, oldest first, for the operator to pick
// from; nullopt with error (UTF-8) when the floor cannot be reached.
std::optional<QStringList> floorBatchNames(const QString& connection, std::string& error);
// The operator's text of a serial problem (Windows-1251).
std::string serialProblemText(const SerialCheck& check, const SerialStamp& stamp);

struct JobOptions;
struct StationRecords;

// The station's records from the settings: the batch (openProductionBatch),
// the production log the job options name, the chip's name and the image
// file's SHA-256 (imageFile empty: none). False with refusal set
// (Windows-1251) when a record cannot be opened; warning tells of torn
// lines set aside.
bool openStationRecords(const ProductionSettings& settings, const JobOptions& options, const ChipSession& session,
                        const QString& imageFile, StationRecords& records, std::string& refusal,
                        std::string& warning);
