#pragma once
// The store of the chip database file "DataChip.cfg": a plain run of
// 10960-byte chip records. Only the names stay in memory, as groups in order
// of their first record and chips in file order; a whole record is read from
// the file when it is needed. Every rewrite goes through the scratch file
// "temp.ini" beside the database, which replaces it in one step.
//
// Failures set errorCode()/errorText() (texts in Windows-1251) and make the
// operation return false or Outcome::kAbort; refusals are plain results and
// leave the error as it was.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chipdb/chiprecord.h"
#include "files/filesystem.h"

class ScratchFile;

class ChipStore {
public:
    static constexpr int kMaxGroups = 256;
    static constexpr int kMaxChips = 1024;
    static constexpr std::string_view kDatabaseName = "DataChip.cfg";
    static constexpr std::string_view kScratchName = "temp.ini";

    enum ErrorCode : std::uint8_t {
        kNoError = 0,
        kFileError = 1,
        kNameStorageError = 2,
        kUnexpectedError = 3,
    };

    // The result of an operation that can answer no without failing.
    enum class Outcome : std::uint8_t { kFalse, kTrue, kAbort };

    struct ChipPosition {
        int group = 0;
        int chip = 0;
        friend bool operator==(const ChipPosition&, const ChipPosition&) = default;
    };

    ChipStore();
    explicit ChipStore(FileSystem& fileSystem);

    // The database file of a start-up directory (Windows-1251 path text).
    static std::string databasePath(std::string_view startupDirectory);

    // Sets the path even when the file cannot be opened; the lists then keep
    // the names read before the failure.
    bool loadDatabase(std::string_view path);
    // Drops every list change not yet saved.
    bool reloadDatabase();
    void clearLists();

    std::optional<int> findGroup(std::string_view group) const;
    std::optional<ChipPosition> findChip(std::string_view group, std::string_view chip) const;
    // kFalse: the 257th group or the 1025th chip of a group is refused.
    Outcome addName(std::string_view group, std::string_view chip);

    // The first record of the pair in file order. kFalse leaves `record` as
    // it was. An empty file is a read failure, as is a search that runs
    // into an incomplete last record.
    Outcome readChip(std::string_view group, std::string_view chip, ChipRecord& record);
    // kFalse when the pair is already listed; nothing is written then.
    Outcome addChip(const ChipRecord& record);
    // Writes `record` in place of every record of the pair; kFalse when the
    // pair is not listed (nothing written) or when no record in the file
    // carried it (the file is rewritten unchanged and the lists reloaded).
    Outcome modifyChip(std::string_view group, std::string_view chip, const ChipRecord& record);

    // List changes only; the file follows with saveDatabase().
    void deleteChip(std::string_view group, std::string_view chip);
    void moveGroupUp(std::string_view group);
    void moveGroupDown(std::string_view group);
    void moveChipUp(std::string_view group, std::string_view chip);
    void moveChipDown(std::string_view group, std::string_view chip);

    // Rewrites the file in list order: per listed chip the first record of
    // its pair. Records of unlisted pairs are dropped. The lists stay.
    bool saveDatabase();

    bool listGroups(std::vector<std::string>& list);
    bool listChips(int group, std::vector<std::string>& list);
    int groupCount() const { return static_cast<int>(m_groups.size()); }
    std::string groupName(int group) const;
    int chipCount(int group) const;
    std::string chipName(int group, int chip) const;

    const std::string& databasePath() const { return m_basePath; }
    std::uint8_t errorCode() const { return m_error; }
    const std::string& errorText() const { return m_errorText; }

private:
    struct Group {
        std::string name;
        std::vector<std::string> chips;
    };

    enum class ScanStatus : std::uint8_t { kDone, kStopped, kReadFailed };

    // Calls visit(key, record index) for each whole record until it returns
    // false; an incomplete last record ends the scan with kReadFailed.
    template <class Visit>
    ScanStatus scanKeys(File& file, Visit&& visit);
    bool readRecordAt(File& file, std::uint64_t index, ChipRecord::Bytes& bytes);
    // The body of saveDatabase: the first record of each listed pair, in list
    // order, from the database file into the scratch file.
    bool copyListed(File& file, ScratchFile& scratch);

    // Copies the database through the scratch file, handing each record to
    // `edit` first, then appends `extra` when given.
    template <class Edit>
    bool rewriteCopy(Edit&& edit, const ChipRecord* extra);
    bool commitScratch(ScratchFile& scratch);
    std::filesystem::path scratchPath() const;
    bool reloadAfterRewrite();

    std::unique_ptr<File> openBase();
    bool createScratch(ScratchFile& scratch);
    void setError(ErrorCode code, std::string text);
    void clearError();
    void failOpen();
    void failRead();
    void failDisk();
    void failMemory();

    Group* groupNamed(std::string_view group);

    FileSystem& m_fileSystem;
    std::string m_basePath;
    std::vector<Group> m_groups;
    std::uint8_t m_error = kNoError;
    std::string m_errorText;
};
