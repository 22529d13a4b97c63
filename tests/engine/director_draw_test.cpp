#include <string>
#include <vector>

#include "eng/gl_context.h"
#include "eng/renderer.h"
#include "eng/sprite.h"
#include "eng/texture.h"
#include "engine_fixture.h"

using namespace eng;

namespace {

// Notes which scene was drawn on which frame.
class DrawProbe : public Node {
  public:
    // The list is borrowed, so it must outlive the node; the fixture's list does, since TearDown
    // resets the director before the members are destroyed.
    static DrawProbe* create(std::string label, std::vector<std::string>* drawn) {
        auto* probe = eng::create<DrawProbe>();
        probe->label_ = std::move(label);
        probe->drawn_ = drawn;
        return probe;
    }
    void draw(Renderer&, const AffineTransform&) override { drawn_->push_back(label_); }

  private:
    std::string label_;
    std::vector<std::string>* drawn_ = nullptr;
};

// Notes the moment its drawing runs in the frame's order, as a custom command at its global z.
class OrderProbe : public Node {
  public:
    static OrderProbe* create(std::string label, std::vector<std::string>* drawn) {
        auto* probe = eng::create<OrderProbe>();
        probe->label_ = std::move(label);
        probe->drawn_ = drawn;
        return probe;
    }
    void draw(Renderer& renderer, const AffineTransform&) override {
        // Logging waits until the renderer runs the command, so the label lands in sorted order
        // rather than visiting order. The lambda holds this, so the node must live until then.
        renderer.addCustom(globalZOrder(), [this] { drawn_->push_back(label_); });
    }

  private:
    std::string label_;
    std::vector<std::string>* drawn_ = nullptr;
};

}  // namespace

class DirectorDrawTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        context = HeadlessGLContext::create(960, 640);
        // Skipping returns from SetUp with renderer still null. TearDown runs all the same, and
        // resetting empty pointers does nothing.
        if (context == nullptr)
            GTEST_SKIP() << "no headless GL on this machine";
        // The context has to be current before the renderer is built, because GL calls act on the
        // current context.
        context->makeCurrent();
        renderer = std::make_unique<Renderer>();
        renderer->setFrameTarget(context->framebuffer(), 960, 640);
        renderer->setClearColor({1, 1, 1, 1});
        director().setRenderer(renderer.get());
    }
    void TearDown() override {
        // Teardown order matters: the director lets go of its plain renderer pointer first, then
        // the renderer goes while its context still exists, and the context goes last.
        EngineTest::TearDown();
        renderer.reset();
        context.reset();
    }
    // The red channel of the frame's centre: 255 is white, 0 is the fade at its darkest.
    int centreRed() {
        std::vector<uint8_t> frame = renderer->readFrame();
        // Row 320, column 480 of a frame 960 wide with four bytes a pixel, red first: (307200 +
        // 480) * 4 = byte 1230720.
        return frame[(320 * 960 + 480) * 4];
    }

    std::unique_ptr<HeadlessGLContext> context;
    std::unique_ptr<Renderer> renderer;
    std::vector<std::string> drawn;
};

TEST_F(DirectorDrawTest, FadeDarkensTheOldSceneThenBrightensTheNewOne) {
    Scene* first = runNewScene();
    first->addChild(DrawProbe::create("old", &drawn));
    Scene* second = Scene::create();
    second->addChild(DrawProbe::create("new", &drawn));
    // Otherwise frames that nobody asked for are not drawn, and the pixels read back would be
    // stale.
    director().setDrawEveryFrame(true);
    director().replaceScene(second, 0.5f);

    std::vector<int> reds;
    for (int frame = 1; frame <= 16; ++frame) {
        director().stepFrame();
        reds.push_back(centreRed());
    }
    // At 30 frames a second a 0.5 s fade lasts 15 frames with its middle at 7.5, so frames 1 to 7
    // show the old scene and 8 to 16 the new one. reds[i] belongs to frame i + 1.
    std::vector<std::string> expected(7, "old");
    expected.resize(16, "new");
    EXPECT_EQ(drawn, expected);

    // Darker and darker up to the middle of the fade, lighter after it, clear at the end.
    for (int i = 1; i < 7; ++i)
        EXPECT_LT(reds[i], reds[i - 1]) << "frame " << i + 1;
    // Frame 8 lies just past the middle, at 0.267 s against 0.25 s, so the limit leaves room for a
    // shade that is not fully black.
    EXPECT_LT(reds[7], 20);
    for (int i = 8; i < 15; ++i)
        EXPECT_GT(reds[i], reds[i - 1]) << "frame " << i + 1;
    EXPECT_EQ(reds[14], 255);
}

// The frames that still show the outgoing scene put the incoming one's pictures in the driver,
// so its first frame has none left to upload; a hidden branch keeps its pictures' CPU copies.
TEST_F(DirectorDrawTest, TheIncomingScenesShownPicturesAreUploadedWhileTheOldOneFades) {
    Scene* first = runNewScene();
    first->addChild(DrawProbe::create("old", &drawn));
    Texture* shown = Texture::createWithPixels(4, 4, std::vector<uint8_t>(64, 0xff));
    Texture* hidden = Texture::createWithPixels(4, 4, std::vector<uint8_t>(64, 0xff));
    Scene* second = Scene::create();
    Node* shownBranch = Node::create();
    shownBranch->addChild(Sprite::createWithTexture(shown));
    second->addChild(shownBranch);
    Node* hiddenBranch = Node::create();
    hiddenBranch->setVisible(false);
    hiddenBranch->addChild(Sprite::createWithTexture(hidden));
    second->addChild(hiddenBranch);
    director().setDrawEveryFrame(true);
    director().replaceScene(second, 0.5f);

    director().stepFrame();
    EXPECT_EQ(drawn, std::vector<std::string>{"old"});
    EXPECT_TRUE(shown->isUploaded());
    EXPECT_FALSE(hidden->isUploaded());
}

TEST_F(DirectorDrawTest, FramesAreDrawnOnlyWhenTheirPixelsAreNeeded) {
    runNewScene()->addChild(DrawProbe::create("scene", &drawn));
    director().stepFrames(3);
    EXPECT_TRUE(drawn.empty());
    bool captured = false;
    // Asking for this callback is itself enough to get the next frame drawn, and it runs after the
    // drawing, when the list already holds one entry.
    director().afterNextDraw([&] { captured = drawn.size() == 1; });
    director().stepFrame();
    EXPECT_TRUE(captured);
    director().requestDraw();
    // One request covers one frame: of these two steps only one draws, taking the total from 1 to
    // 2.
    director().stepFrames(2);
    EXPECT_EQ(drawn.size(), 2u);
}

// The global z-order decides first; nodes of the same one keep the order of the tree.
TEST_F(DirectorDrawTest, GlobalZOrderComesBeforeTheTreesOrder) {
    Scene* scene = runNewScene();
    OrderProbe* raised = OrderProbe::create("raised", &drawn);
    raised->setGlobalZOrder(1);
    // The local orders run against the global ones: raised is first in the tree but drawn last,
    // lowered is last in the tree but drawn first.
    scene->addChild(raised, 0);
    scene->addChild(OrderProbe::create("back", &drawn), 1);
    scene->addChild(OrderProbe::create("front", &drawn), 2);
    OrderProbe* lowered = OrderProbe::create("lowered", &drawn);
    lowered->setGlobalZOrder(-1);
    scene->addChild(lowered, 3);
    director().requestDraw();
    director().stepFrame();
    EXPECT_EQ(drawn, (std::vector<std::string>{"lowered", "back", "front", "raised"}));
}
