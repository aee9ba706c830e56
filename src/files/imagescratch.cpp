#include "files/imagescratch.h"

#include <memory>
#include <system_error>

#include "files/filesystem.h"
#include "files/linktarget.h"
#include "text/cp1251.h"

namespace {

bool pathTaken(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

std::filesystem::path unsavedImagePath(const std::filesystem::path& folder, const std::filesystem::path& target) {
    const std::filesystem::path name = target.filename();
    for (int n = 0; n < 100; ++n) {
        std::filesystem::path file = name.stem();
        file += ".unsaved" + (n == 0 ? std::string() : std::to_string(n));
        file += name.extension();
        std::filesystem::path candidate = folder / file;
        if (!pathTaken(candidate)) return candidate;
    }
    return {};
}

ImageScratch::ImageScratch(FileSystem& fileSystem, std::string_view target)
    : m_fileSystem(fileSystem), m_targetText(target), m_target(cp1251::toFsPath(target)) {
    // A link stays a link: the file it points to is the one replaced.
    const std::filesystem::path resolved = linkTarget(m_target);
    // The writers take Windows-1251 names: a link into a folder whose name
    // that code page cannot spell is replaced as a plain file.
    if (resolved != m_target && cp1251::toFsPath(cp1251::fromFsPath(resolved)) == resolved) m_target = resolved;
    // Never write over a file of the operator's that happens to carry the
    // scratch name.
    for (int n = 0;; ++n) {
        m_scratch = m_target;
        m_scratch += ".new" + (n == 0 ? std::string() : std::to_string(n));
        if (!pathTaken(m_scratch) || n == 99) break;
    }
    // The writers open the scratch by its text.
    m_scratchText = cp1251::fromFsPath(m_scratch);
}

ImageScratch::~ImageScratch() { discard(); }

bool ImageScratch::commit() {
    if (m_done) return false;
    m_done = true;
    std::error_code error;
    const auto status = std::filesystem::status(m_target, error);
    if (!error && std::filesystem::exists(status))
        std::filesystem::permissions(m_scratch, status.permissions(), std::filesystem::perm_options::replace, error);

    // The writer has closed the file; its bytes may still be in the page
    // cache only, and a power cut after the rename would then leave an empty
    // file in the operator's place.
    const std::unique_ptr<File> file = m_fileSystem.openRead(m_scratch);
    const bool durable = file && file->sync() && file->close();
    if (durable && m_fileSystem.replace(m_scratch, m_target)) return true;
    m_fileSystem.remove(m_scratch);
    return false;
}

void ImageScratch::discard() {
    if (m_done) return;
    m_done = true;
    if (pathTaken(m_scratch)) m_fileSystem.remove(m_scratch);
}

std::string ImageScratch::targetText(std::string_view text) const {
    std::string out(text);
    for (std::size_t at = out.find(m_scratchText); at != std::string::npos;
         at = out.find(m_scratchText, at + m_targetText.size()))
        out.replace(at, m_scratchText.size(), m_targetText);
    return out;
}

std::string ImageScratch::commitErrorText() const {
    std::string text("Невозможно сохранить файл: "_w);
    text += m_targetText;
    text += '.';
    return text;
}
