#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "eng/renderer.h"
#include "event_log_summary.h"
#include "host.h"

namespace {

namespace fs = std::filesystem;

// Leaving out quads that cannot change a pixel, drawing opaque ones without blending, and keeping
// pictures with transparent margins to their visible part change no pixel: the whole demo shot
// with the defaults gives the same bytes at every step as with every quad drawn, as with every
// quad blended, and as with every pixel of every quad shaded.
TEST(UnseenQuadsTest, DemoShotsAreByteEqualWithAndWithoutTheUnseenQuads) {
    const fs::path folder =
        fs::temp_directory_path() / ("unseen_quads." + std::to_string(::getpid()));
    fs::remove_all(folder);
    auto playDemo = [&](const std::string& name, bool skipsUnseen, bool opaqueUnblended,
                        bool clipsMargins) {
        eng::Renderer::setSkipsUnseen(skipsUnseen);
        eng::Renderer::setOpaqueUnblended(opaqueUnblended);
        eng::Renderer::setClipsTransparentMargins(clipsMargins);
        app::Options options;
        options.headless = true;
        options.autoplay = true;
        options.noJava = true;
        options.seed = 7;
        options.dataDir = (folder / (name + "-data")).string();
        options.galleryDir = (folder / (name + "-gallery")).string();
        options.shotsDir = (folder / name).string();
        EXPECT_EQ(app::Host(options).run(), 0);
    };
    playDemo("all", false, true, true);
    playDemo("blended", true, false, true);
    playDemo("shaded", true, true, false);
    playDemo("seen", true, true, true);

    for (const char* other : {"all", "blended", "shaded"}) {
        size_t compared = 0;
        for (const fs::directory_entry& shot : fs::directory_iterator(folder / other)) {
            const fs::path name = shot.path().filename();
            ASSERT_TRUE(fs::exists(folder / "seen" / name)) << other << "/" << name;
            EXPECT_TRUE(fileBytes(shot.path()) == fileBytes(folder / "seen" / name))
                << other << "/" << name;
            ++compared;
        }
        EXPECT_GE(compared, 8u) << other;
    }
    fs::remove_all(folder);
}

}  // namespace
