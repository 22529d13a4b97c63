// The writable folder's lock on its own: held, refused to a second holder with the first one's
// process id, refused nothing when there is no folder to lock, and the parts of writes that
// processes gone left behind dropped when it is taken.

#include "eng/folder_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "engine/temp_folder.h"

namespace {

using eng::FolderLock;
using testing_support::TempFolder;

TEST(FolderLockTest, OneHolderAtATimeNamedToTheNext) {
    TempFolder folder;
    std::unique_ptr<FolderLock> first;
    ASSERT_EQ(FolderLock::acquire(folder.path(), first, nullptr, nullptr),
              FolderLock::Outcome::Locked);
    std::unique_ptr<FolderLock> second;
    std::string holder;
    EXPECT_EQ(FolderLock::acquire(folder.path(), second, &holder, nullptr),
              FolderLock::Outcome::HeldByAnother);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(holder, std::to_string(getpid()));
    first.reset();
    EXPECT_EQ(FolderLock::acquire(folder.path(), second, nullptr, nullptr),
              FolderLock::Outcome::Locked);

    std::string problem;
    std::unique_ptr<FolderLock> none;
    EXPECT_EQ(FolderLock::acquire(folder.path() + "/missing", none, nullptr, &problem),
              FolderLock::Outcome::Unavailable);
    EXPECT_NE(problem.find("missing/.quillmarr.lock"), std::string::npos) << problem;
}

TEST(FolderLockTest, TakingItDropsThePartsThatProcessesGoneLeft) {
    TempFolder folder;
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string ofGone = "GalleryImageName.png.part-" + std::to_string(gone);
    const std::string ofLive = "exitImage.png.part-" + std::to_string(getppid());
    const std::string ofOwn = "adImage.png.part-" + std::to_string(getpid());
    for (const std::string& name : {ofGone, ofLive, ofOwn, std::string("notes.part-x")})
        folder.write(name, "half");
    std::unique_ptr<FolderLock> lock;
    ASSERT_EQ(FolderLock::acquire(folder.path(), lock, nullptr, nullptr),
              FolderLock::Outcome::Locked);
    EXPECT_FALSE(folder.exists(ofGone));
    EXPECT_TRUE(folder.exists(ofLive)) << "another process's download in progress";
    EXPECT_TRUE(folder.exists(ofOwn));
    EXPECT_TRUE(folder.exists("notes.part-x")) << "not a name this game gives";
}

}  // namespace
