#include "floor/floorbatch.h"

#include "floor/pgconnection.h"

namespace {
constexpr const char* kBatchColumns =
    "SELECT id, name, chip, image_sha256, serial_format, serial_at, serial_words, first_number, last_number, "
    "failed_policy FROM floor_batches";

FloorBatch batchOfRow(const PgRows& rows, int row) {
    FloorBatch batch;
    batch.id = rows.number(row, 0);
    batch.name = rows.text(row, 1);
    batch.chip = rows.text(row, 2);
    batch.imageSha256 = rows.text(row, 3);
    batch.stamp.format = rows.text(row, 4) == "raw" ? SerialFormat::kRaw : SerialFormat::kRetlw;
    batch.stamp.address = static_cast<std::uint32_t>(rows.number(row, 5));
    batch.stamp.words = static_cast<int>(rows.number(row, 6));
    batch.first = static_cast<std::uint64_t>(rows.number(row, 7));
    batch.last = static_cast<std::uint64_t>(rows.number(row, 8));
    batch.failed = failedNumbersNamed(rows.text(row, 9)).value_or(FailedNumbers::kReuse);
    return batch;
}
}  // namespace

std::string failedNumbersName(FailedNumbers policy) { return policy == FailedNumbers::kVoid ? "void" : "reuse"; }

std::optional<FailedNumbers> failedNumbersNamed(const std::string& name) {
    if (name == "reuse") return FailedNumbers::kReuse;
    if (name == "void") return FailedNumbers::kVoid;
    return std::nullopt;
}

bool createFloorBatch(PgConnection& connection, const FloorBatch& batch, std::string& error) {
    const std::optional<PgRows> rows = connection.run(
        "INSERT INTO floor_batches (name, chip, image_sha256, serial_format, serial_at, serial_words, first_number, "
        "last_number, failed_policy, next_number) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $7) "
        "ON CONFLICT (name) DO NOTHING",
        {batch.name, batch.chip, batch.imageSha256, batch.stamp.format == SerialFormat::kRaw ? "raw" : "retlw",
         std::to_string(batch.stamp.address), std::to_string(batch.stamp.words), std::to_string(batch.first),
         std::to_string(batch.last), failedNumbersName(batch.failed)},
        error);
    if (!rows) return false;
    if (rows->affected() == 0) {
        error = "the floor has a batch named \"" + batch.name + "\" already: give the new one a name of its own";
        return false;
    }
    return true;
}

std::optional<std::vector<FloorBatch>> floorBatches(PgConnection& connection, std::string& error) {
    const std::optional<PgRows> rows = connection.run(std::string(kBatchColumns) + " ORDER BY id", {}, error);
    if (!rows) return std::nullopt;
    std::vector<FloorBatch> batches;
    for (int row = 0; row < rows->count(); ++row) batches.push_back(batchOfRow(*rows, row));
    return batches;
}

std::optional<FloorBatch> floorBatchNamed(PgConnection& connection, const std::string& name, std::string& error) {
    const std::optional<PgRows> rows = connection.run(std::string(kBatchColumns) + " WHERE name = $1", {name}, error);
    if (!rows) return std::nullopt;
    if (rows->count() == 0) {
        error = "the floor has no batch named \"" + name + "\" (brisel18-cli floor batch list names them)";
        return std::nullopt;
    }
    return batchOfRow(*rows, 0);
}
