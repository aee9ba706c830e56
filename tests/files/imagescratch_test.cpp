// Where a save of an image lands: the file a link leads to, whether it
// exists yet or not, and the name an image is kept under when its own file
// cannot take it.

#include "files/imagescratch.h"
#include "files/linktarget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scratchdir.h"

namespace {

namespace fs = std::filesystem;

TEST(LinkTarget, FollowsLinksToTheFileTheyName) {
    ScratchDir dir;
    const fs::path root = fs::canonical(dir.file(""));
    fs::create_directory(root / "real");
    std::ofstream(root / "real" / "there.hex") << "x";
    fs::create_symlink("real/there.hex", root / "to-file.hex");
    fs::create_symlink("real/missing.hex", root / "dangling.hex");
    fs::create_symlink(root / "dangling.hex", root / "chain.hex");
    fs::create_symlink("loop-b.hex", root / "loop-a.hex");
    fs::create_symlink("loop-a.hex", root / "loop-b.hex");
    const struct {
        const char* name;
        fs::path path;
        fs::path target;
    } cases[] = {
        {"a plain file is itself", root / "real" / "there.hex", root / "real" / "there.hex"},
        {"a name not taken is itself", root / "new.hex", root / "new.hex"},
        {"a link to a file", root / "to-file.hex", root / "real" / "there.hex"},
        // The file a dangling link names is the one a save makes, in the
        // folder the link's text is relative to.
        {"a dangling link", root / "dangling.hex", root / "real" / "missing.hex"},
        {"a chain ending in a dangling link", root / "chain.hex", root / "real" / "missing.hex"},
        // Never followed for ever: replaced as it stands.
        {"a loop", root / "loop-a.hex", root / "loop-a.hex"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(linkTarget(c.path), c.target);
    }
}

TEST(UnsavedImagePath, TakesTheFirstFreeNameBesideTheExtension) {
    ScratchDir dir;
    const fs::path folder = dir.file("");
    EXPECT_EQ(unsavedImagePath(folder, "/elsewhere/image.hex"), folder / "image.unsaved.hex");
    std::ofstream(folder / "image.unsaved.hex") << "x";
    fs::create_directory(folder / "image.unsaved1.hex");
    EXPECT_EQ(unsavedImagePath(folder, "/elsewhere/image.hex"), folder / "image.unsaved2.hex");
    EXPECT_EQ(unsavedImagePath(folder, "image.bin"), folder / "image.unsaved.bin");
    for (int n = 2; n < 100; ++n) std::ofstream(folder / ("image.unsaved" + std::to_string(n) + ".hex")) << "x";
    // Never a name that is taken.
    EXPECT_TRUE(unsavedImagePath(folder, "image.hex").empty());
}

}  // namespace
