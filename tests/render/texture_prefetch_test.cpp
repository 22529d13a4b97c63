// Pictures decoded ahead of the screen that needs them: kept apart from the cache until asked
// for, uploaded a few at a time, and reported as usual when they cannot be decoded.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "eng/director.h"
#include "eng/event_sink.h"
#include "eng/scene.h"
#include "eng/texture.h"
#include "eng/texture_cache.h"
#include "render_fixture.h"

namespace {

using eng::Color4B;
using eng::TextureCache;

class TexturePrefetchTest : public render_testing::RenderTest {
  protected:
    void TearDown() override {
        TextureCache::instance().dropPrefetched();
        TextureCache::setMaxBytesDecodedAhead(kDefaultBound);
        eng::Director::reset();
        RenderTest::TearDown();
    }
    const size_t kDefaultBound = TextureCache::maxBytesDecodedAhead();
    TextureCache& cache = TextureCache::instance();
};

// A new screen empties the cache as it starts; what was fetched for it survives that, and its
// build takes the decoded pictures, pixels and all.
TEST_F(TexturePrefetchTest, PrefetchedPicturesOutliveRemoveAllAndAreTakenByTheBuild) {
    writePicture("next/a.png", 4, 4, {255, 0, 0, 255});
    writePicture("next/b.png", 2, 2, {0, 0, 255, 128});
    cache.prefetch({"next/a.png", "next/b.png", "next/a.png"});
    EXPECT_EQ(cache.prefetchedCount(), 2u);
    EXPECT_EQ(cache.get("next/a.png"), nullptr) << "not in the cache before it is asked for";
    cache.removeAll();
    cache.removeUnused();
    cache.preload({"next/a.png"});
    eng::Texture* a = cache.get("next/a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->pixelAt(3, 3), Color4B(255, 0, 0, 255));
    eng::Texture* b = cache.add("next/b.png");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->pixelsWide(), 2);
    EXPECT_EQ(cache.prefetchedCount(), 0u);
}

// Uploads go a few a frame: each call uploads at least one, and a spent budget stops there.
TEST_F(TexturePrefetchTest, UploadsAreSpreadOverCalls) {
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        names.push_back("up/" + std::to_string(i) + ".png");
        writePicture(names.back(), 8, 8, {0, 255, 0, 255});
    }
    cache.prefetch(names);
    cache.waitForPrefetching();
    size_t uploaded = 0;
    for (int call = 0; call < 3; ++call)
        uploaded += cache.uploadPrefetched(0.0);
    EXPECT_EQ(uploaded, 3u);
    EXPECT_EQ(cache.uploadPrefetched(0.0), 0u) << "nothing left to upload";
    for (const std::string& name : names) {
        eng::Texture* texture = cache.add(name);
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->isUploaded()) << name;
    }
}

// A picture that cannot be decoded is reported when it is asked for, as without prefetching.
TEST_F(TexturePrefetchTest, AnUndecodablePictureIsReportedWhenAskedFor) {
    const std::string path = assets / "broken.png";
    {
        std::ofstream out(path, std::ios::binary);
        out << "not a picture";
    }
    cache.prefetch({"broken.png", "nowhere.png"});
    eng::EventRecorder events;
    EXPECT_EQ(cache.add("broken.png"), nullptr);
    EXPECT_EQ(cache.add("nowhere.png"), nullptr);
    EXPECT_EQ(events.named("missing").size(), 2u);
}

// The next screen's pictures: asked for again they are not decoded again (the file changed since
// proves it), and once its build has taken them the prefetch holds nothing.
TEST_F(TexturePrefetchTest, TheNextScreensPicturesAreDecodedOnceAndLetGoOnceTaken) {
    writePicture("menu/a.png", 4, 4, {255, 0, 0, 255});
    writePicture("menu/b.png", 2, 2, {0, 255, 0, 255});
    cache.prefetchNextScreen("menu", {"menu/a.png", "menu/b.png"});
    cache.waitForPrefetching();
    EXPECT_EQ(TextureCache::bytesDecodedAhead(), size_t(4 * 4 * 4 + 2 * 2 * 4));
    writePicture("menu/a.png", 8, 8, {255, 0, 0, 255});
    cache.prefetchNextScreen("menu", {"menu/a.png", "menu/b.png"});
    EXPECT_EQ(cache.prefetchedCount(), 2u);
    cache.removeAll();
    cache.preload({"menu/a.png", "menu/b.png"});
    eng::Texture* taken = cache.get("menu/a.png");
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->pixelsWide(), 4) << "decoded before the file changed, and only then";
    EXPECT_EQ(cache.prefetchedCount(), 0u);
    EXPECT_EQ(TextureCache::bytesDecodedAhead(), 0u);
}

// Another screen to come drops the first's pictures; so does a change of scene, whichever
// screen its build was for (home instead of next).
TEST_F(TexturePrefetchTest, PicturesForAScreenThatDoesNotComeAreDropped) {
    writePicture("next/a.png", 4, 4, {255, 0, 0, 255});
    writePicture("other/b.png", 2, 2, {0, 0, 255, 255});
    cache.prefetchNextScreen("next", {"next/a.png"});
    cache.prefetchNextScreen("other", {"other/b.png"});
    cache.waitForPrefetching();
    EXPECT_EQ(cache.prefetchedCount(), 1u);
    EXPECT_EQ(TextureCache::bytesDecodedAhead(), size_t(2 * 2 * 4));

    eng::Director& director = eng::Director::instance();
    director.runWithScene(eng::Scene::create());
    director.stepFrame();
    cache.prefetchNextScreen("next", {"next/a.png"});
    cache.waitForPrefetching();
    director.replaceScene(eng::Scene::create(), 0.5f);
    EXPECT_EQ(cache.prefetchedCount(), 0u);
    EXPECT_EQ(TextureCache::bytesDecodedAhead(), 0u);
    director.stepFrames(16);
    EXPECT_EQ(cache.get("next/a.png"), nullptr);
}

// Past the bound the rest waits for the build, which decodes it as it would without.
TEST_F(TexturePrefetchTest, PicturesPastTheBoundAreDecodedByTheBuild) {
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        names.push_back("big/" + std::to_string(i) + ".png");
        writePicture(names.back(), 4, 4, {0, 255, 0, 255});
    }
    TextureCache::setMaxBytesDecodedAhead(100);
    cache.prefetchNextScreen("big", names);
    cache.waitForPrefetching();
    EXPECT_EQ(TextureCache::bytesDecodedAhead(), size_t(2 * 4 * 4 * 4))
        << "the third comes after 128 bytes, over the bound";
    cache.preload(names);
    for (const std::string& name : names) {
        eng::Texture* texture = cache.get(name);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_EQ(texture->pixelAt(1, 1), Color4B(0, 255, 0, 255)) << name;
    }
    EXPECT_EQ(cache.prefetchedCount(), 0u);
    EXPECT_EQ(TextureCache::bytesDecodedAhead(), 0u);
}

// A new screen's start empties the cache but holds what the screen before still shows for its
// build: the same texture, not decoded again; what nothing shows is dropped. A picture the next
// screen names that is cached already is held for it too, shown or not.
TEST_F(TexturePrefetchTest, PicturesShownOrNamedForTheNextScreenOutliveItsStart) {
    writePicture("frame/home.png", 4, 4, {255, 0, 0, 255});
    writePicture("frame/unshown.png", 4, 4, {0, 255, 0, 255});
    writePicture("frame/named.png", 4, 4, {0, 255, 0, 255});
    writePicture("next/a.png", 2, 2, {0, 0, 255, 255});
    eng::Texture* shown = cache.add("frame/home.png");
    ASSERT_NE(shown, nullptr);
    shown->retain();  // as a sprite showing it does
    ASSERT_NE(cache.add("frame/unshown.png"), nullptr);
    eng::Texture* named = cache.add("frame/named.png");
    eng::AutoreleasePool::drain();
    cache.prefetchNextScreen("next", {"next/a.png", "frame/named.png"});
    cache.waitForPrefetching();
    EXPECT_EQ(TextureCache::bytesDecodedAhead(), size_t(2 * 2 * 4)) << "no copy of the held one";
    cache.startScreen();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.prefetchedCount(), 3u) << "next/a.png, frame/named.png and frame/home.png";
    EXPECT_EQ(cache.add("frame/home.png"), shown);
    EXPECT_EQ(cache.add("frame/named.png"), named);
    cache.dropPrefetched();
    EXPECT_EQ(shown->referenceCount(), 2) << "the cache's and the sprite's";
    shown->release();
}

}  // namespace
