/*
 * Keeps the group and chip names of a database file in memory and reads or rewrites the records
 * behind them. Loading scans the record keys into m_groups; listing, moving and deleting work on
 * m_groups without touching the file. Reading a record and saving look the name pair up in the
 * file again, because the lists hold no record positions. Adding and modifying copy the file
 * through a scratch file, commit it and rebuild the lists from the result, so unsaved list changes
 * are lost. loadDatabase comes first, since it sets m_basePath for the rest.
 */
#include "chipdb/chipstore.h"

#include <algorithm>
#include <array>
#include <new>
#include <unordered_map>
#include <utility>

#include "files/scratchfile.h"
#include "text/cp1251.h"
#include "text/hextext.h"

namespace {

constexpr std::size_t kRecord = ChipRecord::kSize;

std::string prefixed(std::string_view body, std::string_view tail = {}) {
    std::string text("TIniBrisel. "_w);
    text += body;
    text += tail;
    return text;
}

// Names are at most 40 bytes, so one length byte keeps (group, chip) pairs
// apart whatever bytes the names hold.
std::string pairKey(std::string_view group, std::string_view chip) {
    // Without the length byte, group "AB" with chip "C" and group "A" with chip "BC" would both
    // give "ABC"; with it the keys start with 2 and 1 and differ.
    std::string key;
    key.reserve(1 + group.size() + chip.size());
    key += static_cast<char>(group.size());
    key += group;
    key += chip;
    return key;
}

// A record keeps at most 40 characters of a name; a longer name in memory
// is known in the file by its first 40.
std::string_view storedName(std::string_view name) { return name.substr(0, ChipRecord::kNameCapacity); }

}  // namespace

ChipStore::ChipStore() : ChipStore(platformFileSystem()) {}

// The store keeps a reference, so the file system object must outlive it.
ChipStore::ChipStore(FileSystem& fileSystem) : m_fileSystem(fileSystem) {}

std::string ChipStore::databasePath(std::string_view startupDirectory) {
    std::string path(startupDirectory);
    // An empty directory gets no separator, which leaves the bare file name, a relative path; a
    // separator in front would point to the root instead.
    if (!path.empty() && path.back() != kPathSeparator) path += kPathSeparator;
    path += kDatabaseName;
    return path;
}

// The path is stored before the open, so reloadDatabase can try the same file again after a
// failure.
bool ChipStore::loadDatabase(std::string_view path) {
    m_basePath = path;
    clearError();
    clearLists();
    const auto file = openBase();
    if (!file) return false;
    // Only kAbort from addName stops the scan. A name refused by the limits gives kFalse, and the
    // scan goes on to the next record.
    const ScanStatus status = scanKeys(*file, [this](const ChipRecord::KeyView& key, std::uint64_t) {
        return addName(key.group, key.chip) != Outcome::kAbort;
    });
    file->close();
    // kStopped needs no error here: it comes from addName running out of memory, which has already
    // set its own message.
    if (status == ScanStatus::kReadFailed) failRead();
    return status == ScanStatus::kDone;
}

bool ChipStore::reloadDatabase() {
    // The copy keeps the argument from being a view into m_basePath, the very string that
    // loadDatabase assigns.
    const std::string path = m_basePath;
    return loadDatabase(path);
}

void ChipStore::clearLists() { m_groups.clear(); }

std::optional<int> ChipStore::findGroup(std::string_view group) const {
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].name == group) return static_cast<int>(i);
    return std::nullopt;
}

// Looks in the one group of that name, which is enough because addName puts chips of an existing
// group name into that group. If the pair is listed twice, the first position is returned.
std::optional<ChipStore::ChipPosition> ChipStore::findChip(std::string_view group, std::string_view chip) const {
    const auto g = findGroup(group);
    if (!g) return std::nullopt;
    const auto& chips = m_groups[static_cast<std::size_t>(*g)].chips;
    const auto it = std::find(chips.begin(), chips.end(), chip);
    if (it == chips.end()) return std::nullopt;
    return ChipPosition{*g, static_cast<int>(it - chips.begin())};
}

// Appends at the end, so calls in file order give lists in file order. It does not check whether
// the pair is already listed; addChip does that before it writes.
ChipStore::Outcome ChipStore::addName(std::string_view group, std::string_view chip) {
    try {
        Group* existing = groupNamed(group);
        if (!existing) {
            // The group limit counts for new names only: with 256 groups listed, a chip of a known
            // group can still be added.
            if (m_groups.size() >= kMaxGroups) return Outcome::kFalse;
            // Group and first chip in one step, so a failure leaves no empty group.
            m_groups.push_back(Group{std::string(group), {std::string(chip)}});
            return Outcome::kTrue;
        }
        if (existing->chips.size() >= kMaxChips) return Outcome::kFalse;
        existing->chips.emplace_back(chip);
        return Outcome::kTrue;
    } catch (const std::bad_alloc&) {
        failMemory();
        return Outcome::kAbort;
    }
}

// Scans the keys up to the first match, then reads that one record in full. The lists are not
// consulted, so a chip deleted from them but not yet saved is still found.
ChipStore::Outcome ChipStore::readChip(std::string_view group, std::string_view chip, ChipRecord& record) {
    clearError();
    const auto file = openBase();
    if (!file) return Outcome::kAbort;
    std::optional<std::uint64_t> found;
    bool anyRecord = false;
    const ScanStatus status = scanKeys(*file, [&](const ChipRecord::KeyView& key, std::uint64_t index) {
        anyRecord = true;
        if (key.group != group || key.chip != chip) return true;
        found = index;
        return false;
    });
    // A match settles the result before the scan status is looked at, so an incomplete record at
    // the end of the file does not matter to a pair found ahead of it.
    if (found) {
        auto bytes = std::make_unique<ChipRecord::Bytes>();
        const bool read = readRecordAt(*file, *found, *bytes);
        file->close();
        if (!read) {
            failRead();
            return Outcome::kAbort;
        }
        // The caller's record is assigned only after the full read succeeded, so a failure leaves
        // it as it was.
        record = ChipRecord::fromBytes(*bytes);
        return Outcome::kTrue;
    }
    file->close();
    // A scan that finds no first record at all, or stumbles on an incomplete
    // one, is a read failure rather than a missing chip.
    if (status == ScanStatus::kReadFailed || !anyRecord) {
        failRead();
        return Outcome::kAbort;
    }
    return Outcome::kFalse;
}

ChipStore::Outcome ChipStore::addChip(const ChipRecord& record) {
    // Compares the names as the file will hold them. Two names that differ only after character 40
    // would become the same pair once written, so the second is refused here. The refusal comes
    // before clearError and keeps the earlier error.
    if (findChip(storedName(record.GroupName), storedName(record.ChipName))) return Outcome::kFalse;
    clearError();
    // The edit does nothing: every old record is copied as it is and the new one goes to the end.
    if (!rewriteCopy([](ChipRecord::Bytes&) {}, &record)) return Outcome::kAbort;
    // The new file is already in place at this point, so kAbort from the reload does not mean that
    // the chip was not written.
    return reloadAfterRewrite() ? Outcome::kTrue : Outcome::kAbort;
}

ChipStore::Outcome ChipStore::modifyChip(std::string_view group, std::string_view chip, const ChipRecord& record) {
    if (!findChip(group, chip)) return Outcome::kFalse;
    clearError();
    // Converted once, ahead of the copy loop, since the same bytes may replace several records.
    const auto replacement = std::make_unique<ChipRecord::Bytes>(record.toBytes());
    std::size_t replaced = 0;
    const bool written = rewriteCopy(
        [&](ChipRecord::Bytes& bytes) {
            // The key is taken from the buffer that is about to be overwritten, so the comparison
            // has to come before the assignment.
            const auto key = ChipRecord::keyOf(bytes);
            if (key.group != group || key.chip != chip) return;
            bytes = *replacement;
            ++replaced;
        },
        nullptr);
    if (!written || !reloadAfterRewrite()) return Outcome::kAbort;
    // A pair listed but absent from the file leaves the counter at 0 and gives kFalse; two records
    // of the pair give 2 and kTrue.
    return replaced > 0 ? Outcome::kTrue : Outcome::kFalse;
}

// Removing the last chip removes its group too, which keeps the rule that a listed group has at
// least one chip. Positions obtained earlier may then point to other entries.
void ChipStore::deleteChip(std::string_view group, std::string_view chip) {
    const auto at = findChip(group, chip);
    if (!at) return;
    const auto groupIt = m_groups.begin() + at->group;
    groupIt->chips.erase(groupIt->chips.begin() + at->chip);
    if (groupIt->chips.empty()) m_groups.erase(groupIt);
}

// Swaps the group with its neighbour; the first group, like an unknown name, stays where it is.
void ChipStore::moveGroupUp(std::string_view group) {
    const auto at = findGroup(group);
    if (at && *at > 0) std::swap(m_groups[*at], m_groups[*at - 1]);
}

void ChipStore::moveGroupDown(std::string_view group) {
    const auto at = findGroup(group);
    if (at && *at + 1 < groupCount()) std::swap(m_groups[*at], m_groups[*at + 1]);
}

void ChipStore::moveChipUp(std::string_view group, std::string_view chip) {
    const auto at = findChip(group, chip);
    if (!at || at->chip == 0) return;
    auto& chips = m_groups[at->group].chips;
    std::swap(chips[at->chip], chips[at->chip - 1]);
}

// Works within one group: the last chip stays where it is and does not move on into the next
// group.
void ChipStore::moveChipDown(std::string_view group, std::string_view chip) {
    const auto at = findChip(group, chip);
    if (!at) return;
    auto& chips = m_groups[at->group].chips;
    if (static_cast<std::size_t>(at->chip) + 1 < chips.size()) std::swap(chips[at->chip], chips[at->chip + 1]);
}

// One pass indexes the first record of every pair; then each listed chip's
// record is copied by its offset, records that follow each other in the old
// file in one piece. The file that comes out is the one a search from the
// start per listed chip would give, in linear time.
bool ChipStore::saveDatabase() {
    ScratchFile scratch(m_fileSystem, scratchPath(), cp1251::toFsPath(m_basePath));
    if (!createScratch(scratch)) return false;
    clearError();
    // With no groups listed there is nothing to look up, so the old file is not opened and the
    // scratch file is committed with nothing written to it.
    if (!m_groups.empty()) {
        const auto file = openBase();
        if (!file) return false;
        const bool copied = copyListed(*file, scratch);
        // The old file is closed before the commit, which replaces the file at the same path.
        file->close();
        if (!copied) return false;
    }
    return commitScratch(scratch);
}

bool ChipStore::copyListed(File& file, ScratchFile& scratch) {
    std::unordered_map<std::string, std::uint64_t> firstOf;
    bool anyRecord = false;
    const ScanStatus status = scanKeys(file, [&](const ChipRecord::KeyView& key, std::uint64_t index) {
        anyRecord = true;
        // try_emplace keeps the index already stored, so a later record of the same pair does not
        // displace the first.
        firstOf.try_emplace(pairKey(key.group, key.chip), index);
        return true;
    });
    // A search for a pair that is not indexed would have run into the
    // damaged tail, or found no record at all.
    const bool missingFails = status != ScanStatus::kDone || !anyRecord;

    // Records that follow each other in the old file go as one piece.
    std::vector<File::Piece> pieces;
    std::uint64_t total = 0;  // bytes
    for (const Group& group : m_groups) {
        for (const std::string& chip : group.chips) {
            const auto it = firstOf.find(pairKey(group.name, chip));
            if (it == firstOf.end()) {
                // After a complete scan a listed pair without a record is skipped; after a damaged
                // or empty one the save fails and the old database stays.
                if (!missingFails) continue;
                failRead();
                return false;
            }
            const std::uint64_t offset = it->second * kRecord;
            // Listed records 4, 5 and 9 have offsets 43840, 54800 and 98640. The first two join
            // into one piece of 21920 bytes, the third starts its own, and total is 32880.
            if (!pieces.empty() && pieces.back().offset + pieces.back().size == offset)
                pieces.back().size += kRecord;
            else
                pieces.push_back({offset, kRecord});
            total += kRecord;
        }
    }
    // A negative result counts as a disk failure; any other is the number of bytes copied and must
    // equal total.
    const std::int64_t copied = scratch.copyFrom(file, pieces);
    if (copied < 0) {
        failDisk();
        return false;
    }
    if (static_cast<std::uint64_t>(copied) != total) {
        failRead();  // the file shrank since it was indexed
        return false;
    }
    return true;
}

bool ChipStore::listGroups(std::vector<std::string>& list) {
    try {
        list.clear();
        for (const Group& group : m_groups) list.push_back(group.name);
        return true;
    } catch (const std::bad_alloc&) {
        failMemory();
        return false;
    }
}

// An index out of range gives an empty list and true; false is kept for lack of memory.
bool ChipStore::listChips(int group, std::vector<std::string>& list) {
    try {
        list.clear();
        if (group >= 0 && group < groupCount()) list = m_groups[static_cast<std::size_t>(group)].chips;
        return true;
    } catch (const std::bad_alloc&) {
        failMemory();
        return false;
    }
}

std::string ChipStore::groupName(int group) const {
    if (group < 0 || group >= groupCount()) return {};
    return m_groups[static_cast<std::size_t>(group)].name;
}

int ChipStore::chipCount(int group) const {
    if (group < 0 || group >= groupCount()) return 0;
    return static_cast<int>(m_groups[static_cast<std::size_t>(group)].chips.size());
}

std::string ChipStore::chipName(int group, int chip) const {
    // chipCount gives 0 for a group out of range, so this one test covers both indexes before the
    // lists are accessed.
    if (chip < 0 || chip >= chipCount(group)) return {};
    return m_groups[static_cast<std::size_t>(group)].chips[static_cast<std::size_t>(chip)];
}

// Reads just the key at the start of each record. A size of 25000 bytes holds 2 whole records
// (21920 bytes) and 3080 bytes over: both are visited, then the result is kReadFailed. If visit
// stops earlier, the remainder is not examined.
template <class Visit>
ChipStore::ScanStatus ChipStore::scanKeys(File& file, Visit&& visit) {
    const std::int64_t size = file.size();
    if (size < 0) return ScanStatus::kReadFailed;
    const auto whole = static_cast<std::uint64_t>(size) / kRecord;
    std::array<std::uint8_t, ChipRecord::kKeySize> key{};
    for (std::uint64_t index = 0; index < whole; ++index) {
        if (file.readAt(index * kRecord, key) != static_cast<std::ptrdiff_t>(key.size()))
            return ScanStatus::kReadFailed;
        if (!visit(ChipRecord::keyOf(key), index)) return ScanStatus::kStopped;
    }
    return static_cast<std::uint64_t>(size) % kRecord == 0 ? ScanStatus::kDone : ScanStatus::kReadFailed;
}

bool ChipStore::readRecordAt(File& file, std::uint64_t index, ChipRecord::Bytes& bytes) {
    return file.readAt(index * kRecord, bytes) == static_cast<std::ptrdiff_t>(kRecord);
}

// Streams the old file record by record into the scratch file. The commit is reached only when
// every read and write succeeded, so any earlier failure leaves the database unchanged.
template <class Edit>
bool ChipStore::rewriteCopy(Edit&& edit, const ChipRecord* extra) {
    const auto file = openBase();
    if (!file) return false;
    ScratchFile scratch(m_fileSystem, scratchPath(), cp1251::toFsPath(m_basePath));
    if (!createScratch(scratch)) {
        file->close();
        return false;
    }
    const auto bytes = std::make_unique<ChipRecord::Bytes>();
    for (;;) {
        const std::ptrdiff_t got = file->read(*bytes);
        // Zero is the end of the file; a negative result falls into the next test together with a
        // short read.
        if (got == 0) break;
        // An incomplete last record is not copied silently: the rewrite
        // stops and the database keeps it.
        if (got != static_cast<std::ptrdiff_t>(kRecord)) {
            file->close();
            failDisk();
            return false;
        }
        edit(*bytes);
        if (!scratch.write(*bytes)) {
            file->close();
            failDisk();
            return false;
        }
    }
    // Closed here because commitScratch puts a new file at this path.
    file->close();
    if (extra) {
        *bytes = extra->toBytes();
        if (!scratch.write(*bytes)) {
            failDisk();
            return false;
        }
    }
    return commitScratch(scratch);
}

bool ChipStore::commitScratch(ScratchFile& scratch) {
    if (scratch.commit()) return true;
    failDisk();
    return false;
}

std::filesystem::path ChipStore::scratchPath() const {
    return cp1251::toFsPath(SplitPath(m_basePath).folder + std::string(kScratchName));
}

bool ChipStore::reloadAfterRewrite() {
    clearLists();
    return reloadDatabase();
}

// Returns null with the error already set, so callers just pass the failure on.
std::unique_ptr<File> ChipStore::openBase() {
    auto file = m_fileSystem.openRead(cp1251::toFsPath(m_basePath));
    if (!file) failOpen();
    return file;
}

bool ChipStore::createScratch(ScratchFile& scratch) {
    if (scratch.create()) return true;
    // The scratch name alone, not its folder, as the operator knows it.
    setError(kFileError, prefixed("Невозможно создать файл: "_w, kScratchName));
    return false;
}

void ChipStore::setError(ErrorCode code, std::string text) {
    m_error = code;
    m_errorText = std::move(text);
}

void ChipStore::clearError() { setError(kNoError, {}); }

void ChipStore::failOpen() { setError(kFileError, prefixed("Невозможно открыть файл: "_w, m_basePath)); }

void ChipStore::failRead() { setError(kFileError, prefixed("Ошибка при чтении файл: "_w, m_basePath)); }

void ChipStore::failDisk() { setError(kFileError, prefixed("Ошибка при работе с диском"_w)); }

void ChipStore::failMemory() { setError(kNameStorageError, prefixed("Ошибка при работе с динамической памятью"_w)); }

// The pointer leads into m_groups and is good only until a group is added or removed. addName adds
// a group only when it got null.
ChipStore::Group* ChipStore::groupNamed(std::string_view group) {
    const auto at = findGroup(group);
    return at ? &m_groups[static_cast<std::size_t>(*at)] : nullptr;
}
