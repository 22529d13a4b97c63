/*
 * Checks asset lookup, whole-file reads and the writable folder of the shared FileUtils instance
 * against real temporary folders. The fixture resets that instance before and after each test and
 * points its asset root at a new folder, so search paths added by one test do not reach the next.
 * The tests then write files, add search paths and compare the full paths that come back, where an
 * empty string stands for not found.
 */
#include "eng/file_utils.h"

#include <gtest/gtest.h>

#include "engine/temp_folder.h"

namespace {

using eng::FileUtils;
using testing_support::TempFolder;

class FileUtilsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FileUtils::reset();
        files.setAssetRoot(assets.path());
    }
    void TearDown() override { FileUtils::reset(); }

    TempFolder assets;
    // Bound when the fixture is built, before SetUp() calls reset(), so the tests rely on reset()
    // leaving this same object in use.
    FileUtils& files = FileUtils::instance();
};

TEST_F(FileUtilsTest, RootComesFirstThenAddedPathsInOrder) {
    files.addSearchPath("misc");
    files.addSearchPath("sounds/");
    files.addSearchPath("misc");  // already listed: keeps its first place
    // Three adds give two entries after the root, and "misc" and "sounds/" both come back as full
    // paths ending in one slash.
    EXPECT_EQ(files.searchPaths(),
              (std::vector<std::string>{assets.path(), assets / "misc/", assets / "sounds/"}));
}

TEST_F(FileUtilsTest, BareNameIsFoundInTheFirstSearchPathThatHoldsIt) {
    assets.write("misc/both.png", "misc");
    assets.write("sounds/both.png", "sounds");
    assets.write("sounds/only.mp3", "x");
    assets.write("top.png", "root");
    assets.write("misc/top.png", "misc");
    files.addSearchPath("misc");
    files.addSearchPath("sounds");

    struct Case {
        const char* name;
        std::string expected;
    };
    // both.png is in two folders and resolves to misc, which was added first; the root's top.png
    // wins over the copy in misc.
    const Case cases[] = {
        {"both.png", assets / "misc/both.png"},
        {"only.mp3", assets / "sounds/only.mp3"},
        {"top.png", assets / "top.png"},
        {"sounds/only.mp3", assets / "sounds/only.mp3"},
        {"missing.png", ""},
        {"", ""},
        {"misc", ""},  // a folder is not a file
    };
    for (const Case& c : cases) {
        EXPECT_EQ(files.fullPathForFilename(c.name), c.expected) << c.name;
        EXPECT_EQ(files.isFileExist(c.name), !c.expected.empty()) << c.name;
    }
}

TEST_F(FileUtilsTest, RelativeSearchPathsFollowTheRootAndAbsoluteOnesStay) {
    TempFolder elsewhere;
    elsewhere.write("far.png", "far");
    files.addSearchPath("misc");
    files.addSearchPath(elsewhere.path());
    TempFolder otherRoot;
    otherRoot.write("misc/near.png", "near");
    // The root changes after "misc" was added, so near.png is found only if relative paths are
    // resolved against the current root.
    files.setAssetRoot(otherRoot.path());
    EXPECT_EQ(files.fullPathForFilename("near.png"), otherRoot / "misc/near.png");
    EXPECT_EQ(files.fullPathForFilename("far.png"), elsewhere / "far.png");
    EXPECT_EQ(files.fullPathForFilename(elsewhere / "far.png"), elsewhere / "far.png");
    EXPECT_EQ(files.fullPathForFilename(elsewhere / "none.png"), "");
}

TEST_F(FileUtilsTest, ReadsWholeFilesAndNothingForMissingOnes) {
    // The explicit length keeps the bytes after the zero, which would otherwise end the string
    // after "a".
    std::string binary("a\0b\xff", 4);
    assets.write("misc/data.bin", binary);
    files.addSearchPath("misc");
    std::vector<uint8_t> bytes = files.readBytes("data.bin");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), binary);
    EXPECT_EQ(files.readText("data.bin"), binary);
    EXPECT_TRUE(files.readBytes("absent.bin").empty());
    EXPECT_EQ(files.readText("absent.bin"), "");
}

TEST_F(FileUtilsTest, WritableFolderIsCreatedWithItsParents) {
    TempFolder base;
    EXPECT_TRUE(files.setWritablePath(base / "a/b/data"));
    EXPECT_EQ(files.writablePath(), base / "a/b/data/");
    EXPECT_TRUE(base.exists("a/b/data"));
}

TEST_F(FileUtilsTest, WritableFolderThatCannotBeCreatedIsReportedNotFatal) {
    TempFolder base;
    base.write("plain-file", "x");
    // The parent of the wanted folder is a regular file, so no folder can be made there; the path
    // is recorded all the same.
    EXPECT_FALSE(files.setWritablePath(base / "plain-file/data"));
    EXPECT_EQ(files.writablePath(), base / "plain-file/data/");
}

}  // namespace
