/*
 * Builds a scene of moving solid rectangles and answers touches on it. DemoApplication sets the
 * frame rate and design resolution, prepares the shots folder and then runs the scene that
 * DemoScene builds. A touch's start makes a burst and moves the marker; its end over the target
 * turns the boxes' colours. With autoplay, timers on the layer queue touches with the director's
 * dispatcher, so they arrive at the same listener as a finger's.
 */
#include "demo_scene.h"

#include <filesystem>

#include "eng/action.h"
#include "eng/capture.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/file_utils.h"
#include "eng/log.h"
#include "eng/renderer.h"
#include "eng/scene.h"

namespace app {

namespace {

constexpr eng::Size kDesignSize{960, 640};
constexpr eng::Color3B kBackground{24, 28, 56};
// One colour a box: createScene indexes this with 0 to 2, and rotateColors counts on the same
// three boxes.
constexpr eng::Color3B kBoxColors[] = {{232, 86, 120}, {250, 190, 70}, {90, 200, 170}};
constexpr eng::Color3B kTargetColor{120, 120, 230};
constexpr float kBob = 80.0f;  // how far the boxes bob, design units

// Where the demo taps by itself, and when.
struct AutoTap {
    // Delay handed to scheduleOnce; `at` is in design units.
    float seconds;
    eng::Vec2 at;
};
// The second and fourth taps hit the centre of the target and turn the colours; the other two miss
// it and only move the marker.
constexpr AutoTap kAutoTaps[] = {
    {1.0f, {200, 500}}, {2.0f, {480, 120}}, {3.0f, {760, 480}}, {4.0f, {480, 120}}};
// Must stay later than the last shot, at 4.0 + 0.2 seconds, or the run ends without it.
constexpr float kAutoplayEnd = 5.5f;
// A shot waits until the burst of its tap has grown.
constexpr float kShotDelay = 0.2f;

// The burst grows from 40 to 120 units while it fades, then takes itself off the layer, so taps
// leave no nodes behind. Order 5 puts it above everything else in the scene.
void burstAt(eng::Node* layer, eng::Vec2 at) {
    ColorRect* burst = ColorRect::create({40, 40}, eng::Color3B::white());
    burst->setAnchorPoint({0.5f, 0.5f});
    burst->setPosition(at);
    layer->addChild(burst, 5);
    burst->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::ScaleTo::create(0.4f, 3.0f), eng::FadeOut::create(0.4f)),
        eng::CallFunc::create([burst] { burst->removeFromParent(); })));
}

// Turns the boxes' colours one step, so a tap on the target visibly does something.
void rotateColors(eng::Node* layer) {
    // Looks the boxes up by the names createScene gives them; a renamed box must be renamed here
    // too.
    eng::Node* boxes[3];
    for (int i = 0; i < 3; ++i)
        boxes[i] = layer->childByName("box" + std::to_string(i + 1));
    // Taken before any tint starts, because box3 ends up with the colour box1 has now.
    eng::Color3B first = boxes[0]->color();
    for (int i = 0; i < 2; ++i)
        boxes[i]->runAction(eng::TintTo::create(0.3f, boxes[i + 1]->color()));
    boxes[2]->runAction(eng::TintTo::create(0.3f, first));
}

// The queue takes view positions, hence the conversion. Both phases carry the same touch id and
// point, which makes a complete tap: the start moves the marker, and the end is what the target
// reacts to.
void tapFromAutoplay(eng::Vec2 design) {
    eng::Director& director = eng::Director::instance();
    eng::Vec2 view = director.view()->designToView(design);
    director.eventDispatcher().queueTouch(eng::TouchPhase::Began, 0, view);
    director.eventDispatcher().queueTouch(eng::TouchPhase::Ended, 0, view);
}

}  // namespace

ColorRect* ColorRect::create(eng::Size size, eng::Color3B color) {
    return eng::create<ColorRect>(size, color);
}

bool ColorRect::init(eng::Size size, eng::Color3B color) {
    setContentSize(size);
    setColor(color);
    return true;
}

void ColorRect::draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld) {
    eng::Size size = contentSize();
    uint8_t alpha = displayedOpacity();
    eng::Color3B c = displayedColor();
    // Scales the colour by the opacity, so it fades together with alpha: 200 at alpha 128 becomes
    // 100.
    auto premultiply = [alpha](uint8_t channel) {
        return static_cast<uint8_t>(channel * alpha / 255);
    };
    eng::Color4B color{premultiply(c.r), premultiply(c.g), premultiply(c.b), alpha};
    // The transform is applied here, so the vertices already carry the node's position, rotation
    // and scale. Without a texture, the coordinates stay zero.
    auto corner = [&](float x, float y) {
        return eng::QuadVertex{nodeToWorld.apply(eng::Vec2{x, y}), color, {0, 0}};
    };
    // Corners go row by row, not round the outline.
    eng::Quad quad{corner(0, 0), corner(size.width, 0), corner(0, size.height),
                   corner(size.width, size.height)};
    renderer.addQuads(eng::QuadMaterial{}, globalZOrder(), &quad, 1);
}

eng::Scene* DemoScene::createScene(bool autoplay, const std::string& shotsFolder) {
    eng::Scene* scene = eng::Scene::create();
    eng::Layer* layer = eng::Layer::create();
    layer->setName("demo");
    scene->addChild(layer);

    ColorRect* background = ColorRect::create(kDesignSize, kBackground);
    background->setName("background");
    layer->addChild(background, -1);

    for (int i = 0; i < 3; ++i) {
        ColorRect* box = ColorRect::create({90, 90}, kBoxColors[i]);
        box->setName("box" + std::to_string(i + 1));
        box->setAnchorPoint({0.5f, 0.5f});
        box->setPosition(240.0f * static_cast<float>(i + 1), 320.0f);
        layer->addChild(box, 1);
        // Different periods keep the boxes out of step with each other.
        float half = 0.8f + 0.2f * static_cast<float>(i);
        // Moves up and back by the same distance, so repeating it does not drift. Full periods are
        // 1.6, 2.0 and 2.4 seconds.
        box->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::EaseCubicInOut::create(eng::MoveBy::create(half, {0, kBob})),
            eng::EaseCubicInOut::create(eng::MoveBy::create(half, {0, -kBob})))));
        // Runs alongside the bobbing; the middle box turns the opposite way to its neighbours.
        box->runAction(
            eng::RepeatForever::create(eng::RotateBy::create(4.0f, i == 1 ? -360 : 360)));
    }

    ColorRect* target = ColorRect::create({180, 64}, kTargetColor);
    target->setName("target");
    target->setAnchorPoint({0.5f, 0.5f});
    // kAutoTaps aims at this point, so move both together.
    target->setPosition(480, 120);
    layer->addChild(target, 2);

    ColorRect* marker = ColorRect::create({28, 28}, eng::Color3B::white());
    marker->setName("marker");
    marker->setAnchorPoint({0.5f, 0.5f});
    marker->setPosition(480, 540);
    layer->addChild(marker, 3);

    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [layer, marker](eng::Touch* touch) {
        burstAt(layer, touch->location());
        // Ends a move still under way, which would otherwise pull the marker towards the previous
        // touch as well.
        marker->stopAllActions();
        marker->runAction(eng::MoveTo::create(0.25f, touch->location()));
        // Claims the touch, so that its end reaches onTouchEnded.
        return true;
    };
    listener->onTouchEnded = [layer, target](eng::Touch* touch) {
        // Only the release point counts: a touch begun elsewhere and let go over the target turns
        // the colours too.
        if (target->boundingBox().containsPoint(touch->location()))
            rotateColors(layer);
    };
    eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                       layer);

    if (autoplay) {
        int number = 0;
        for (const AutoTap& tap : kAutoTaps) {
            eng::Vec2 at = tap.at;
            // Each timer on the layer gets its own key, such as "autotap1" and "autotap1shot", to
            // keep them apart.
            std::string key = "autotap" + std::to_string(++number);
            // The point is captured by value, since the timer fires long after this loop has
            // ended.
            layer->scheduleOnce([at] { tapFromAutoplay(at); }, tap.seconds, key);
            if (shotsFolder.empty())
                continue;
            std::string file = shotsFolder + "/demo-" + std::to_string(number) + ".png";
            layer->scheduleOnce([file] { eng::captureScreen(nullptr, file); },
                                tap.seconds + kShotDelay, key + "shot");
        }
        layer->scheduleOnce([] { eng::Director::instance().end(0); }, kAutoplayEnd, "autoplayEnd");
    }
    return scene;
}

void DemoApplication::initSurfaceAttributes() {
    eng::Director::instance().view()->setSurfaceAttributes({});
}

bool DemoApplication::didFinishLaunching() {
    eng::Director& director = eng::Director::instance();
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 30.0);
    director.view()->setDesignResolution(kDesignSize, eng::ResolutionPolicy::ExactFit);
    std::string shots;
    if (!shotsFolder_.empty()) {
        std::error_code error;
        // An absolute path keeps the later captures independent of the working directory at that
        // time.
        shots = std::filesystem::absolute(shotsFolder_, error).string();
        if (!eng::createDirectories(shots)) {
            eng::log("demo: cannot create the shots folder " + shots);
            // A folder that cannot be made does not stop the demo: with an empty path createScene
            // still schedules the taps, only without shots.
            shots.clear();
        }
    }
    director.runWithScene(DemoScene::createScene(autoplay_, shots));
    return true;
}

void DemoApplication::didEnterBackground() {
    eng::Director::instance().stopAnimation();
}

void DemoApplication::willEnterForeground() {
    eng::Director::instance().startAnimation();
}

}  // namespace app
