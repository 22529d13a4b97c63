// The gallery copy killed at random instants: every photo the gallery holds is a whole copy of
// the captured picture, never a truncated one under a photo's name.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "support/file_text.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::fileText;

TEST(GalleryKillTest, KilledAtAnyInstantTheGalleryHoldsOnlyWholePhotos) {
    const fs::path folder =
        fs::temp_directory_path() / ("quillmarr-gallery-kill." + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "data");
    // Large enough that a copy takes a while, so kills land in the middle of one.
    std::mt19937 random(29);
    std::string picture(8 << 20, '\0');
    for (char& byte : picture)
        byte = char(random());
    std::ofstream(folder / "data" / "GalleryImageName.png", std::ios::binary) << picture;
    const std::string writable = (folder / "data").string();
    const std::string gallery = (folder / "gallery").string();

    size_t saved = 0;
    for (int kill = 0; kill < 24; ++kill) {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char* argv[] = {const_cast<char*>(QM_GALLERY_CHILD), const_cast<char*>(writable.c_str()),
                        const_cast<char*>(gallery.c_str()), nullptr};
        pid_t child = -1;
        ASSERT_EQ(::posix_spawn(&child, QM_GALLERY_CHILD, &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // A save or two, then a spin of random length lands the kill anywhere in the next.
        const int saves = std::uniform_int_distribution<int>(1, 2)(random);
        char c;
        for (int line = 0; line < saves;) {
            ASSERT_EQ(::read(out[0], &c, 1), 1) << "the child ended";
            line += c == '\n';
        }
        volatile int spin = std::uniform_int_distribution<int>(0, 20000000)(random);
        while (spin > 0)
            spin = spin - 1;
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(out[0]);

        for (const fs::directory_entry& photo : fs::directory_iterator(gallery)) {
            const std::string name = photo.path().filename().string();
            if (name.starts_with("."))
                continue;  // a copy under its temporary name, not a photo
            ASSERT_TRUE(fileText(photo.path()) == picture) << "kill " << kill << ": " << name;
        }
        saved = size_t(std::distance(fs::directory_iterator(gallery), fs::directory_iterator()));
    }
    EXPECT_GT(saved, 24u);
    fs::remove_all(folder);
}

}  // namespace
