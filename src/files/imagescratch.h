#pragma once
// A new image file is first written under a scratch name beside the
// operator's file, made durable, and only then renamed over it, so that a
// save that fails or is killed half-way leaves the old file whole. The
// writers (the HEX codec, the word buffer) stay unaware of it: they are
// handed the scratch name as their path.

#include <filesystem>
#include <string>
#include <string_view>

class FileSystem;

// Where an image that could not be saved as target is kept instead, in
// folder: target's name with ".unsaved" before its extension
// ("image.unsaved.hex"; ".unsaved1", ... when that name is taken), never a
// name that is taken; empty when a hundred are.
std::filesystem::path unsavedImagePath(const std::filesystem::path& folder, const std::filesystem::path& target);

class ImageScratch {
public:
    // target: the operator's file, a Windows-1251 path text. The scratch
    // name is the target's name plus ".new" (or ".new1", ... when such a
    // file exists already) in the same folder, so the rename never crosses
    // file systems.
    ImageScratch(FileSystem& fileSystem, std::string_view target);
    // Removes the scratch file unless it was committed.
    ~ImageScratch();
    ImageScratch(const ImageScratch&) = delete;
    ImageScratch& operator=(const ImageScratch&) = delete;

    // The scratch file's path text for the writer.
    const std::string& path() const { return m_scratchText; }

    // Syncs the finished scratch file to the disk and puts it in the place
    // of the target (of the file a symbolic link points to, keeping the
    // link, see linkTarget), with the old file's permissions. On failure the scratch file is
    // removed and the target stays as it was.
    bool commit();
    // Removes the scratch file; the target stays as it was.
    void discard();

    // A writer's message names the file it wrote; the operator must see the
    // name they chose, not the scratch name.
    std::string targetText(std::string_view text) const;
    // The operator's message when the finished file could not be made
    // durable or put in place.
    std::string commitErrorText() const;

private:
    FileSystem& m_fileSystem;
    std::string m_targetText;
    std::string m_scratchText;
    std::filesystem::path m_target;
    std::filesystem::path m_scratch;
    bool m_done = false;
};
