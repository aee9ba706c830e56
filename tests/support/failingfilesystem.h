#pragma once
// The real file system seen through a wrapper: one chosen step on a created
// (scratch) file fails, and the steps are recorded so that their order can be
// checked. Wrapping the files opened for reading as well hides the platform's
// own file type from the writer, which then copies the portable way.

#include <memory>
#include <vector>

#include "files/filesystem.h"

namespace chipdbtest {

enum class Step { kNone, kCreate, kWrite, kFlush, kSync, kClose, kReplace };
const char* stepName(Step step);

class FailingFileSystem final : public FileSystem {
public:
    Step failAt = Step::kNone;
    int writesBeforeFailure = 1;  // a failing write lets this many through first
    bool wrapReads = false;
    std::vector<Step> steps;

    std::unique_ptr<File> openRead(const std::filesystem::path& path) override;
    std::unique_ptr<File> create(const std::filesystem::path& path) override;
    bool replace(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool remove(const std::filesystem::path& path) override;

private:
    class FailingFile;
    // Records the step; true when it is the one to fail.
    bool take(Step step);
};

}  // namespace chipdbtest
