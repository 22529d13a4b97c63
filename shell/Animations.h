#pragma once
// The second class of every screen: ready-made effects built from engine actions, scene
// replacement through a 0.5 s fade, and the scene-touch gate.
//
// Constructing it (that is, constructing any screen) opens the gate, lets its private sound
// service read the switches and takes the pixel hit-test singleton, in that order.

#include <functional>
#include <string_view>

#include "eng/math.h"
#include "shell/Music.h"
#include "shell/loadBanner.h"

namespace eng {
class Node;
class Scene;
class ShaderProgram;
class Sprite;
}  // namespace eng

class PixelCollision;

class Animations : public loadBanner {
  public:
    Animations();
    ~Animations() override;

    // --- scene replacement ----------------------------------------------------------------------
    // Replaces the running scene through a fade through black, 0.5 s unless a screen says
    // otherwise (the party's 0.8 s to the photo screen).
    static constexpr float kSceneFadeSeconds = 0.5f;
    void runScene(eng::Scene* scene);
    void runScene(eng::Scene* scene, float fadeSeconds);
    // The gameplay scenes' name for the same fade; the interstitial is asked for separately.
    void runWithInterScene(eng::Scene* scene);

    // --- scene-touch gate: one flag for all screens, kept in the settings store --------------
    void enableSceneTouch();
    void disableSceneTouch();
    // An absent key reads as open.
    bool isSceneTouchEnable();

    // --- effects used by the screens ----------------------------------------------------------
    // Eye follow: jumps the pupil `node` to its rest position plus an offset towards `target`
    // (world coordinates) of at most `range` along each axis. Offsets of successive touches do
    // not add up.
    void iMover(float range, eng::Node* node, eng::Vec2 rest, eng::Vec2 target);
    // The quadrant (1 to 4, counter-clockwise from up-right) of b seen from a; 0 when b shares
    // a's x or y exactly.
    int getQuardent(eng::Vec2 a, eng::Vec2 b);
    // The child's box with its origin carried through the container's node-to-parent
    // transform; the size stays the child's own box size.
    eng::Rect getChildRect(eng::Node* container, eng::Node* child);
    // A pulsing node, forever: wait t, scale to s1 in t, wait t, scale to s2 in t, bounce eased.
    void scaleUpDown(eng::Node* node, float t, float s1, float s2);
    // Forever: move by (dx, dy) in t and back in t, eased exponentially in and out.
    void shakeNodeEase(eng::Node* node, float dx, float dy, float t);
    void changeTexture(eng::Sprite* sprite, std::string_view picture);

    // --- further effects ----------------------------------------------------------------------
    void shakeNode(eng::Node* node, float dx, float dy, float t);
    // Stops the node's actions, tints it white and sets its scale back to 1.
    void reSetNode(eng::Node* node);
    void eyeBlink(eng::Node* node, float d);
    // After `d`, slides the node 500 units right while fading it, then parks it off screen at
    // (-1000, 960). The node stays in the tree.
    void removeNodeFromScreen(eng::Node* node, float d);
    bool checkCollosion(eng::Sprite* a, eng::Sprite* b);
    bool isPixelTransparentAtLocation(eng::Vec2 point, eng::Sprite* sprite);
    // A random point (in the sprite's parent's coordinates) on an opaque pixel of the sprite.
    // After kRandomPointDraws draws without finding one, the centre of the sprite's box.
    eng::Vec2 randomPoint(eng::Sprite* sprite);
    static constexpr int kRandomPointDraws = 1000;
    // Endless sparkle at random places over the window.
    void randomSparkle(eng::Sprite* sparkle);
    // Endless sparkle over the opaque pixels of `target`.
    void randomSparkleOnSprite(eng::Sprite* sparkle, eng::Sprite* target);
    // After 0 or 1 s, one time in three, one of the four expression sounds.
    void playRandomExpression(eng::Node* layer);
    // A frame animation from the pictures prefix + number + ".png": frames 1 to count - 1
    // forward, count - 1 down to 0 reversed, `repeats` times.
    void playAnimation(eng::Node* node, int count, std::string_view prefix, float delay,
                       int repeats, bool reverse);
    // A blur program on this screen layer sized for `node`.
    void initGLProgram(eng::Node* node);
    // The radius argument is not used: the blur is always 10.
    void makeNodeBlur(eng::Node* node, float radius);
    // The program installed on this layer by initGLProgram; null until then. A layer draws
    // nothing itself, so it changes nothing on screen.
    eng::ShaderProgram* layerProgram() const { return layerProgram_; }

  protected:
    PixelCollision* pixelCollision() const { return pixelCollision_; }

  private:
    // Grow and turn, shrink, pause, then `again`.
    static void runSparkleCycle(eng::Sprite* sparkle, std::function<void()> again);
    void setLayerProgram(eng::ShaderProgram* program);

    // Only the toolkit's own sounds go through this instance; screens use the mix-in of loadAd.
    Music toolkitSound_;
    PixelCollision* pixelCollision_ = nullptr;
    eng::ShaderProgram* layerProgram_ = nullptr;  // retained
};
