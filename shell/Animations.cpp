/*
 * Builds the effects, scene changes and touch gate that the screens share. The action effects are
 * handed to a node, which runs them without further calls; removeNodeFromScreen(), the sparkles
 * and playRandomExpression() also end in callbacks that hold weak references, so an object
 * destroyed meanwhile simply ends the effect. randomPoint() supplies randomSparkleOnSprite() with
 * places and relies on the pixel hit test. The blur methods meet in layerProgram_, which
 * setLayerProgram() swaps and the destructor releases. The touch gate lives in the settings store,
 * so all instances see one flag.
 */
#include "shell/Animations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "eng/action.h"
#include "eng/animate.h"
#include "eng/director.h"
#include "eng/event_sink.h"
#include "eng/file_utils.h"
#include "eng/log.h"
#include "eng/scene.h"
#include "eng/shader_program.h"
#include "eng/sprite.h"
#include "settings/SettingsKeys.h"
#include "shell/PixelCollision.h"

namespace {

// iMover measures the pull against the far edges of the design area.
constexpr float kDesignWidth = 960.0f;
constexpr float kDesignHeight = 640.0f;
constexpr const char* kBlurShader = "Shaders/Blur.fsh";

// Closer than this to the far edge (or past it by less), a pupil has no distance to scale by.
constexpr float kNearFarEdge = 1.0f;

// How far the eye follow moves a pupil along one axis: `range` scaled by how far the touch is
// against the distance to the far edge, and never more than `range` either way, so a finger far
// to the left of or below a pupil leaves it in its eye. Near the far edge the pupil stays at
// rest along that axis instead of flying off.
float pull(float range, float towardsTouch, float toFarEdge) {
    if (std::fabs(toFarEdge) < kNearFarEdge) {
        return 0.0f;
    }
    // std::clamp needs a lower bound no greater than the upper one; taking the absolute value
    // keeps that true for a negative range.
    const float limit = std::fabs(range);
    // With range 10 and a pupil at x = 800, a touch at x = 0 gives 10 * -800 / 160 = -50, held to
    // -10; a touch at x = 880 gives 10 * 80 / 160 = 5.
    return std::clamp(range * towardsTouch / toFarEdge, -limit, limit);
}

}  // namespace

// The gate opens before the private sound service reads its switches.
Animations::Animations()
    : toolkitSound_((enableSceneTouch(), Music())),
      pixelCollision_(PixelCollision::getInstance()) {}

Animations::~Animations() {
    // Balances the retain in setLayerProgram(); the pointer is still null if no blur was ever
    // asked for.
    if (layerProgram_ != nullptr) {
        layerProgram_->release();
    }
}

// --- scene replacement --------------------------------------------------------------------------

void Animations::runScene(eng::Scene* scene) {
    runScene(scene, kSceneFadeSeconds);
}

void Animations::runScene(eng::Scene* scene, float fadeSeconds) {
    eng::Director::instance().replaceScene(scene, fadeSeconds);
}

void Animations::runWithInterScene(eng::Scene* scene) {
    runScene(scene);
}

// --- scene-touch gate ---------------------------------------------------------------------------

void Animations::enableSceneTouch() {
    settings::touchState.write(true);
}

// Stays closed for every screen until enableSceneTouch() runs again, which the constructor of the
// next screen does. Music::toggleSound() obeys the same flag.
void Animations::disableSceneTouch() {
    settings::touchState.write(false);
}

bool Animations::isSceneTouchEnable() {
    return settings::touchState.read(true);
}

// --- effects used by the screens ----------------------------------------------------------------

void Animations::iMover(float range, eng::Node* node, eng::Vec2 rest, eng::Vec2 target) {
    // An action left running could move the pupil again after the setPosition() below.
    node->stopAllActions();
    // The node's position taken as a point of its own space, as the pupils were laid out for.
    const eng::Vec2 w = node->convertToWorldSpace(node->position());
    eng::logf("eye position  = %f,%f", w.x, w.y);
    const int quadrant = getQuardent(w, target);
    eng::Vec2 moved = w;
    // Only zero or non-zero matters here: the direction comes from the signs of the differences
    // passed to pull(), and each axis is worked out separately.
    if (quadrant != 0) {
        moved.x = rest.x + pull(range, target.x - w.x, kDesignWidth - w.x);
        moved.y = rest.y + pull(range, target.y - w.y, kDesignHeight - w.y);
    }
    node->setPosition(moved);
    eng::logf("%d", quadrant);
}

// The comparisons are strict, so a tie on either axis falls through to 0. From a = (100, 100), b =
// (50, 200) lies in quadrant 2, while b = (100, 200) gives 0.
int Animations::getQuardent(eng::Vec2 a, eng::Vec2 b) {
    if (a.x < b.x && a.y < b.y) {
        return 1;
    }
    if (a.x > b.x && a.y < b.y) {
        return 2;
    }
    if (a.x > b.x && a.y > b.y) {
        return 3;
    }
    if (a.x < b.x && a.y > b.y) {
        return 4;
    }
    return 0;
}

eng::Rect Animations::getChildRect(eng::Node* container, eng::Node* child) {
    eng::Rect box = child->boundingBox();
    // Only the origin is transformed. If the container doubles its scale and shifts by (100, 100),
    // a child box at (10, 20) sized 30 x 30 comes out at (120, 140), still 30 x 30.
    box.origin = container->nodeToParentTransform().apply(box.origin);
    return box;
}

void Animations::scaleUpDown(eng::Node* node, float t, float s1, float s2) {
    // The ease wraps the whole sequence, not each step, so one curve bends the full cycle of 4t,
    // waits included.
    node->runAction(eng::RepeatForever::create(eng::EaseBounceInOut::create(
        eng::Sequence::create(eng::DelayTime::create(t), eng::ScaleTo::create(t, s1),
                              eng::DelayTime::create(t), eng::ScaleTo::create(t, s2)))));
}

void Animations::shakeNodeEase(eng::Node* node, float dx, float dy, float t) {
    // The two moves cancel out, so each cycle of 2t ends where it began. Stopping the action
    // partway leaves the node displaced, and reSetNode() does not put the position back.
    node->runAction(eng::RepeatForever::create(eng::EaseExponentialInOut::create(
        eng::Sequence::create(eng::MoveBy::create(t, eng::Vec2(dx, dy)),
                              eng::MoveBy::create(t, eng::Vec2(-dx, -dy))))));
}

void Animations::changeTexture(eng::Sprite* sprite, std::string_view picture) {
    sprite->setTexture(picture);
}

// --- further effects ----------------------------------------------------------------------------

void Animations::shakeNode(eng::Node* node, float dx, float dy, float t) {
    node->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::MoveBy::create(t, eng::Vec2(dx, dy)), eng::MoveBy::create(t, eng::Vec2(-dx, -dy)))));
}

// Position, rotation and opacity are not touched, so a node that was shaken or faded needs those
// restored by the caller.
void Animations::reSetNode(eng::Node* node) {
    node->stopAllActions();
    node->setColor(eng::Color3B::white());
    node->setScale(1.0f);
}

// One cycle lasts d + 5.1 s: with d = 2 the node fades in over 0.05 s, shows for 2 s, fades out
// over 0.05 s and stays hidden for 5 s.
void Animations::eyeBlink(eng::Node* node, float d) {
    node->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::FadeIn::create(0.05f), eng::DelayTime::create(d),
                              eng::FadeOut::create(0.05f), eng::DelayTime::create(5.0f))));
}

void Animations::removeNodeFromScreen(eng::Node* node, float d) {
    // Endless effects such as shakeNode() would otherwise keep moving the node during the slide
    // and after it is parked.
    node->stopAllActions();
    // The callback belongs to an action of this same node, so it holds the node weakly and does
    // not keep it alive.
    eng::WeakRef<eng::Node> weakNode(node);
    node->runAction(
        eng::Sequence::create({eng::DelayTime::create(d),
                               eng::Spawn::create({eng::MoveBy::create(0.5f, eng::Vec2(500, 0)),
                                                   eng::FadeOut::create(0.5f)}),
                               eng::CallFunc::create([weakNode] {
                                   if (eng::Node* parked = weakNode.get()) {
                                       parked->setPosition(-1000, 960);
                                   }
                               })}));
}

// Compares boxes only, transparent corners included. Each box is in its own parent's coordinates,
// so the result has meaning only when both sprites share a coordinate space.
bool Animations::checkCollosion(eng::Sprite* a, eng::Sprite* b) {
    return a->boundingBox().intersectsRect(b->boundingBox());
}

bool Animations::isPixelTransparentAtLocation(eng::Vec2 point, eng::Sprite* sprite) {
    return !pixelCollision_->collidesWithPoint(sprite, point);
}

eng::Vec2 Animations::randomPoint(eng::Sprite* sprite) {
    const int w = static_cast<int>(sprite->contentSize().width);
    const int h = static_cast<int>(sprite->contentSize().height);
    const eng::Rect box = sprite->boundingBox();
    // Guards the modulo below against division by zero; a size under one unit also truncates to 0
    // and goes straight to the centre.
    if (w > 0 && h > 0) {
        for (int draw = 0; draw < kRandomPointDraws; ++draw) {
            // Separate statements fix the order, x before y. Two calls inside the Vec2 arguments
            // could run in either order, and the same seed could then give different points.
            const long r1 = lrand48();
            const long r2 = lrand48();
            // For w = 100, r1 % w - 5 runs from -5 to 94, so x lies between -2 and 97 from the
            // left edge of the box. Draws that miss the opaque pixels are rejected below.
            const eng::Vec2 point(box.origin.x + 3 + static_cast<float>(r1 % w - 5),
                                  box.origin.y + 3 + static_cast<float>(r2 % h - 5));
            // Each test draws off screen and reads pixels back, so a mostly transparent sprite can
            // cost up to kRandomPointDraws such rounds in one call.
            if (!isPixelTransparentAtLocation(point, sprite)) {
                return point;
            }
        }
    }
    eng::log("randomPoint: no opaque pixel found, using the centre of the sprite");
    return box.center();
}

void Animations::randomSparkle(eng::Sprite* sparkle) {
    const eng::Size window = eng::Director::instance().winSize();
    // A window no wider or taller than the margins leaves one place along that side.
    const long spanX = std::max(1L, static_cast<long>(window.width) - 100);
    const long spanY = std::max(1L, static_cast<long>(window.height) - 100);
    const long r1 = lrand48();
    const long r2 = lrand48();
    // In a 960 x 640 window the spans are 860 and 540, so x runs from 50 to 909 and y from 75 to
    // 614.
    sparkle->setPosition(static_cast<float>(r1 % spanX + 50), static_cast<float>(r2 % spanY + 75));
    eng::WeakRef<Animations> self(this);
    eng::WeakRef<eng::Sprite> weakSparkle(sparkle);
    // The effect continues by calling itself from the end of each cycle instead of through
    // RepeatForever, because every round needs a new position.
    runSparkleCycle(sparkle, [self, weakSparkle] {
        Animations* toolkit = self.get();
        eng::Sprite* again = weakSparkle.get();
        if (toolkit != nullptr && again != nullptr) {
            toolkit->randomSparkle(again);
        }
    });
}

void Animations::randomSparkleOnSprite(eng::Sprite* sparkle, eng::Sprite* target) {
    // The point is in the coordinates of the target's parent, so the sparkle should sit under the
    // same parent. It is drawn afresh each round, so a target that has moved is followed from the
    // next round on.
    sparkle->setPosition(randomPoint(target));
    eng::WeakRef<Animations> self(this);
    eng::WeakRef<eng::Sprite> weakSparkle(sparkle);
    eng::WeakRef<eng::Sprite> weakTarget(target);
    runSparkleCycle(sparkle, [self, weakSparkle, weakTarget] {
        Animations* toolkit = self.get();
        eng::Sprite* again = weakSparkle.get();
        eng::Sprite* over = weakTarget.get();
        if (toolkit != nullptr && again != nullptr && over != nullptr) {
            toolkit->randomSparkleOnSprite(again, over);
        }
    });
}

void Animations::runSparkleCycle(eng::Sprite* sparkle, std::function<void()> again) {
    // One round takes 0.6 s. It ends at scale 0, so the sparkle is invisible when `again` moves it
    // to its next place, and the next round's ScaleTo grows it back.
    sparkle->runAction(eng::Sequence::create(
        {eng::Spawn::create(eng::ScaleTo::create(0.2f, 1.1f), eng::RotateBy::create(0.2f, 180)),
         eng::ScaleTo::create(0.2f, 0.0f), eng::DelayTime::create(0.2f),
         eng::CallFunc::create(std::move(again))}));
}

void Animations::playRandomExpression(eng::Node* layer) {
    const float wait = static_cast<float>(lrand48() % 2);
    eng::WeakRef<Animations> self(this);
    layer->runAction(eng::Sequence::create(
        {eng::DelayTime::create(wait), eng::CallFunc::create([self] {
             Animations* toolkit = self.get();
             if (toolkit == nullptr) {
                 return;
             }
             const long expression = lrand48() % 4;
             // The number for the file is drawn even when this test fails and nothing plays. The
             // sound also stays silent if effects were switched off when toolkitSound_ was built.
             if (lrand48() % 3 == 0) {
                 toolkit->toolkitSound_.playEffect(
                     "sounds/ex_" + std::to_string(expression) + ".mp3", false);
             }
         })}));
}

void Animations::playAnimation(eng::Node* node, int count, std::string_view prefix, float delay,
                               int repeats, bool reverse) {
    std::vector<std::string> frames;
    const std::string stem(prefix);
    if (reverse) {
        for (int frame = count - 1; frame >= 0; --frame) {
            frames.push_back(stem + std::to_string(frame) + ".png");
        }
    } else {
        // With count 4 this gives frames 1, 2, 3, while the reversed branch gives 3, 2, 1, 0;
        // frame 0 appears only in reverse. A count of 1 or less leaves the forward list empty.
        for (int frame = 1; frame < count; ++frame) {
            frames.push_back(stem + std::to_string(frame) + ".png");
        }
    }
    // A negative count converted to unsigned would become a huge number of repeats, so it is
    // raised to 0 first.
    node->runAction(eng::Repeat::create(eng::Animate::create(eng::Animation::create(frames, delay)),
                                        static_cast<unsigned>(std::max(0, repeats))));
}

void Animations::initGLProgram(eng::Node* node) {
    const std::string blur = eng::FileUtils::instance().readText(kBlurShader);
    if (blur.empty()) {
        // The program is still installed; broken, it draws like the standard one.
        eng::logf("initGLProgram: %s is missing; the blur program cannot be built", kBlurShader);
        eng::EventSink::emit("missing", {{"file", kBlurShader}, {"name", ""}});
    }
    eng::ShaderProgram* program =
        eng::ShaderProgram::createFromSources(eng::ShaderProgram::standardVertexSource(), blur,
                                              std::string("standard vertex + ") + kBlurShader);
    // The node is only measured, and only now; if its size changes later, the program keeps the
    // old resolution until this method runs again.
    program->setUniform("resolution",
                        eng::Vec2(node->contentSize().width, node->contentSize().height));
    program->setUniform("blurRadius", 1.0f);
    program->setUniform("sampleNum", 7.0f);
    setLayerProgram(program);
}

void Animations::makeNodeBlur(eng::Node* node, float) {
    // Must come first: it creates the program that the next line uses, and it sets blurRadius to
    // 1, which is then overwritten. Each call builds a new program and drops the previous one.
    initGLProgram(node);
    layerProgram_->setUniform("blurRadius", 10.0f);
}

void Animations::setLayerProgram(eng::ShaderProgram* program) {
    // Retaining before releasing keeps the program alive when the same one is passed in again. The
    // argument must not be null.
    program->retain();
    if (layerProgram_ != nullptr) {
        layerProgram_->release();
    }
    layerProgram_ = program;
}
