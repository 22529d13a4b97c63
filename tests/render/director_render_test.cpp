// The renderer's pieces as the running game uses them: attached to the director, drawn by
// stepped frames, advanced by actions and schedules.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "eng/animate.h"
#include "eng/capture.h"
#include "eng/director.h"
#include "eng/event_sink.h"
#include "eng/particle_system.h"
#include "eng/progress_timer.h"
#include "eng/scene.h"
#include "eng/sprite.h"
#include "eng/texture.h"
#include "render_fixture.h"

namespace {

using eng::Color4B;
using eng::Director;

// Each test starts from a freshly reset Director that draws through the base fixture's renderer
// and already runs an empty scene. Tests then move time on by stepping frames.
class DirectorRenderTest : public render_testing::RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The base SetUp has to come first: it makes the GL context current and creates the
        // renderer handed over below. The Director gets a plain pointer, and the fixture keeps
        // ownership.
        Director::reset();
        // One step is 1/30 s, so frame counts in the tests are times: 15 frames are half a second,
        // 30 are one second.
        Director::instance().setAnimationInterval(1.0 / 30.0);
        Director::instance().setRenderer(renderer.get());
        eng::FileUtils::instance().setWritablePath(data.path());
        scene = eng::Scene::create();
        Director::instance().runWithScene(scene);
        Director::instance().stepFrame();
    }
    void TearDown() override {
        // The Director goes before the base TearDown, while the renderer still exists and the GL
        // context is current.
        Director::reset();
        RenderTest::TearDown();
    }

    // Output goes here and not into the base's assets folder, so a test can count its files
    // without meeting input pictures.
    testing_support::TempFolder data;
    eng::Scene* scene = nullptr;
};

TEST_F(DirectorRenderTest, CaptureWritesThePictureOfTheScreenAndCallsBackOnce) {
    writePicture("white.png", 40, 40, {255, 255, 255, 255});
    eng::Sprite* sprite = eng::Sprite::create("white.png");
    sprite->setPosition(100, 540);  // near the top left, where a flipped picture would be wrong
    scene->addChild(sprite);
    eng::EventRecorder events;
    int calls = 0;
    bool succeeded = false;
    std::string path;
    eng::captureScreen(
        [&](bool ok, const std::string& fullPath) {
            ++calls;
            succeeded = ok;
            path = fullPath;
        },
        "GalleryImageName.png");
    EXPECT_EQ(calls, 0);  // not before the frame is drawn
    // Three frames for one request: a callback repeated on a later frame would raise the count
    // above 1.
    Director::instance().stepFrames(3);
    ASSERT_EQ(calls, 1);
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(path, data / "GalleryImageName.png");
    eng::Texture* picture = eng::Texture::createFromPngFile(path);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixelsWide(), renderer->frameWidth());
    EXPECT_EQ(picture->pixelsHigh(), renderer->frameHeight());
    // Top row first in the file: design y 540 is 100 rows from the top.
    EXPECT_EQ(picture->pixelAt(100, 100), Color4B(255, 255, 255, 255));
    // Row 540 from the top is design y 100, where nothing is drawn. A picture written upside down
    // would be white here.
    EXPECT_EQ(picture->pixelAt(100, 540), Color4B(0, 0, 0, 255));
    // The capture is also announced as an event, which must agree with the callback on path and
    // outcome.
    const auto captures = events.named("capture");
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0].text("file"), path);
    EXPECT_EQ(std::get<bool>(*captures[0].field("ok")), true);
}

// The PNG check value, bit by bit: slow, and plainly the one the format defines.
uint32_t crc32Of(const std::string& bytes, size_t from, size_t size) {
    uint32_t crc = 0xffffffffu;
    for (size_t i = from; i < from + size; ++i) {
        // The cast keeps a byte above 0x7f from being sign-extended and disturbing the upper 24
        // bits.
        crc ^= uint8_t(bytes[i]);
        // Subtracting the low bit from 0 gives a mask of all ones or of zero, so the polynomial is
        // mixed in just when the bit shifted out was 1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Every chunk of a capture carries its right check value, the empty end chunk's included:
// a strict reader refuses a picture with one wrong.
TEST_F(DirectorRenderTest, CaptureIsAPngWhoseChunksAllCheck) {
    eng::captureScreen(nullptr, "checked.png");
    Director::instance().stepFrames(2);
    const std::string bytes = data.read("checked.png");
    ASSERT_GT(bytes.size(), 8u);
    // Reads four bytes with the highest first, as PNG stores its numbers. The caller must make
    // sure that at + 3 is inside the file.
    auto bigEndian = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    std::vector<std::string> chunks;
    // Chunks start after the 8-byte signature. Each has 12 bytes around its data: 4 for the
    // length, 4 for the type and 4 for the check value.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t size = bigEndian(at);
        ASSERT_LE(at + 12 + size, bytes.size());
        chunks.push_back(bytes.substr(at + 4, 4));
        // The check value covers type and data but not the length, hence size + 4 bytes from at +
        // 4. For the empty end chunk that is just the four type letters.
        EXPECT_EQ(bigEndian(at + 8 + size), crc32Of(bytes, at + 4, size + 4)) << chunks.back();
        at += 12 + size;
    }
    EXPECT_EQ(chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
}

TEST_F(DirectorRenderTest, CaptureIntoAnUnwritableFolderReportsFalseAndLeavesNoFile) {
    data.write("plain-file", "a file where a folder should be");
    // The path runs through a plain file, so its folder can neither exist nor be created.
    const std::string target = data / "plain-file/shot.png";
    std::vector<bool> results;
    eng::captureScreen([&](bool ok, const std::string&) { results.push_back(ok); }, target);
    Director::instance().stepFrames(2);
    EXPECT_EQ(results, std::vector<bool>{false});
    // Counting the folder's entries also catches a partial or temporary file left behind under
    // another name.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);  // only the plain file itself
}

TEST_F(DirectorRenderTest, CaptureWithoutARendererReportsFalse) {
    Director::instance().setRenderer(nullptr);
    int failures = 0;
    // Counts failures, so exactly 1 means that the callback came and said false; a success or no
    // call would leave 0.
    eng::captureScreen([&](bool ok, const std::string&) { failures += ok ? 0 : 1; }, "x.png");
    Director::instance().stepFrame();
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(data.exists("x.png"));
}

TEST_F(DirectorRenderTest, ScheduledEmitterRunsWithTheFrames) {
    eng::ParticleDef def;
    def.emissionRate = 30;
    // A life of 10 s outlasts the two seconds stepped here, so no particle expires during the
    // test.
    def.life = 10;
    eng::ParticleSystem* emitter = eng::ParticleSystem::createWithDef(def);
    scene->addChild(emitter);
    Director::instance().stepFrames(30);
    EXPECT_EQ(emitter->emittedCount(), 30u);
    // After the stop another second passes, which would have brought the count to 60 if emission
    // went on.
    emitter->stopSystem();
    Director::instance().stepFrames(30);
    EXPECT_EQ(emitter->emittedCount(), 30u);
}

TEST_F(DirectorRenderTest, FinishedEmitterRemovesItselfWhenAsked) {
    eng::ParticleDef def;
    def.emissionRate = 30;
    def.life = 0.2f;
    // Emission ends at 0.2 s and the last particle dies about 0.2 s later, so the 30 frames below
    // leave ample time for the removal.
    def.duration = 0.2f;
    eng::ParticleSystem* emitter = eng::ParticleSystem::createWithDef(def);
    emitter->setAutoRemoveOnFinish(true);
    scene->addChild(emitter);
    Director::instance().stepFrames(30);
    EXPECT_EQ(scene->childCount(), 0u);
}

TEST_F(DirectorRenderTest, ProgressToFillsTheBarOverItsDuration) {
    writePicture("bar.png", 10, 10, {255, 255, 255, 255});
    eng::ProgressTimer* bar = eng::ProgressTimer::create(eng::Sprite::create("bar.png"));
    scene->addChild(bar);
    bar->setPercentage(20);
    // Starts from the current 20, so half the duration gives 20 + 80 * 0.5 = 60.
    bar->runAction(eng::ProgressTo::create(1.0f, 100));
    Director::instance().stepFrames(15);
    EXPECT_NEAR(bar->percentage(), 60, 0.01);
    Director::instance().stepFrames(15);
    EXPECT_FLOAT_EQ(bar->percentage(), 100);
    // This action brings its own start value: the bar drops from 100 to 0 and reaches 50 after 0.5
    // s, which is 15 frames.
    bar->runAction(eng::ProgressFromTo::create(0.5f, 0, 50));
    Director::instance().stepFrames(15);
    EXPECT_FLOAT_EQ(bar->percentage(), 50);
}

TEST_F(DirectorRenderTest, AnimateShowsEachFrameForItsDelay) {
    std::vector<std::string> names;
    for (int i = 1; i <= 3; ++i) {
        names.push_back("ani/frame" + std::to_string(i) + ".png");
        writePicture(names.back(), 4 * i, 4, {255, 255, 255, 255});
    }
    writePicture("still.png", 2, 2, {255, 255, 255, 255});
    eng::Sprite* sprite = eng::Sprite::create("still.png");
    scene->addChild(sprite);
    // Three pictures of 0.1 s shown twice make 0.6 s, the 18 frames stepped below.
    eng::Animation* animation = eng::Animation::create(names, 0.1f, 2);
    EXPECT_FLOAT_EQ(animation->duration(), 0.6f);
    sprite->runAction(eng::Animate::create(animation));
    std::vector<std::string> shown;
    for (int frame = 0; frame < 18; ++frame) {
        Director::instance().stepFrame();
        // Noting changes alone turns 18 frames into the order of pictures; a skipped or swapped
        // picture would show in the list.
        if (shown.empty() || shown.back() != sprite->pictureName()) {
            shown.push_back(sprite->pictureName());
        }
    }
    const std::vector<std::string> expected = {names[0], names[1], names[2],
                                               names[0], names[1], names[2]};
    EXPECT_EQ(shown, expected);
    // The third picture stays after the end, and the sprite has taken its size: 4 * 3 = 12 wide.
    EXPECT_EQ(sprite->contentSize(), eng::Size(12, 4));
    EXPECT_EQ(sprite->runningActionCount(), 0u);
}

TEST_F(DirectorRenderTest, AnimateCanRestoreTheOriginalPicture) {
    writePicture("a.png", 2, 2, {255, 255, 255, 255});
    writePicture("b.png", 6, 6, {255, 255, 255, 255});
    eng::Sprite* sprite = eng::Sprite::create("a.png");
    scene->addChild(sprite);
    // The second name has no file, so the animation must also get past a picture that can't be
    // loaded.
    eng::Animation* animation = eng::Animation::create({"b.png", "missing.png"}, 0.1f);
    animation->setRestoreOriginalFrame(true);
    sprite->runAction(eng::Animate::create(animation));
    Director::instance().stepFrames(2);
    EXPECT_EQ(sprite->pictureName(), "b.png");
    // With the two frames before, 0.4 s have passed, beyond the 0.2 s that two pictures would
    // take.
    Director::instance().stepFrames(10);
    EXPECT_EQ(sprite->pictureName(), "a.png");
    EXPECT_EQ(sprite->contentSize(), eng::Size(2, 2));
}

TEST_F(DirectorRenderTest, FadeDarkensTheDrawnFrame) {
    writePicture("white.png", 960, 640, {255, 255, 255, 255});
    eng::Scene* next = eng::Scene::create();
    eng::Sprite* sprite = eng::Sprite::create("white.png");
    sprite->setPosition(480, 320);
    next->addChild(sprite);
    Director::instance().replaceScene(next, 1.0f);
    Director::instance().requestDraw();
    Director::instance().stepFrame();
    const float darkness = Director::instance().fadeDarkness();
    // With a darkness of 0 the bound below would be 256, which any pixel meets, so the fade must
    // have begun.
    ASSERT_GT(darkness, 0.0f);
    EXPECT_LE(pixel(480, 320).r, 255.0f * (1.0f - darkness) + 1.0f);
    // Two seconds, well past the one-second fade, after which white must be drawn undimmed.
    Director::instance().stepFrames(60);
    Director::instance().requestDraw();
    Director::instance().stepFrame();
    EXPECT_EQ(pixel(480, 320), Color4B(255, 255, 255, 255));
}

}  // namespace
