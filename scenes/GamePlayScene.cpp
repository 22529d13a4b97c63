#include "scenes/GamePlayScene.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "eng/action.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/layout.h"
#include "eng/log.h"
#include "eng/particle_system.h"
#include "eng/sprite.h"
#include "eng/texture_cache.h"
#include "eng/timeline.h"
#include "promo/exitMenu.h"
#include "screens/GamePlaySceneSelection.h"
#include "screens/LevelUp.h"
#include "shell/GameSceneRegistry.h"

namespace {

constexpr float kExpressionSeconds = 2.0f;
// The sounds are numbered from 0, so 8 means 0.mp3 to 7.mp3.
constexpr int kExpressionCount = 8;
constexpr float kEdgeBoxBorder = 3.0f;
constexpr int kPopupZ = 20;
// Higher than the popup, the photo frame and the black strip, which all sit at 20.
constexpr int kExitDialogZ = 100;
constexpr std::string_view kTaskBookLayout = "Book.csb";

}  // namespace

GamePlayScene::GamePlayScene(GamePlaySceneId id) : GamePlayScene(gamePlaySceneSettings(id)) {}

GamePlayScene::GamePlayScene(const GamePlaySceneSettings& settings)
    : settings_(settings), hands_(settings.className) {}

// The order matters. loadParts finds its nodes inside mainLayout_, so the main layout must be
// placed before it. The touch handlers use home_ and touchBurst_ without a null check, so
// LoadButton has to be done before the first touch arrives. A failed base init returns before
// anything is built.
bool GamePlayScene::init(eng::PhysicsWorld* world) {
    if (!loadAd::init()) {
        return false;
    }
    // The screen before's pictures go; those it still shows wait for this build to take them.
    eng::TextureCache::instance().startScreen();
    setPhyWorld(world);
    addListeners();
    loadMainLayout();
    loadParts();
    startExpressionTimer();
    loadOpenBook();
    LoadButton();
    return true;
}

void GamePlayScene::setPhyWorld(eng::PhysicsWorld* world) {
    world_ = world;
    const eng::Size visible = eng::Director::instance().visibleSize();
    eng::Node* edges = eng::Node::create();
    // The edge box is centred on its node, so the node goes to the middle of the visible area: for
    // 960 by 640 that is 480, 320.
    edges->setPosition(visible.width / 2, visible.height / 2);
    edges->setPhysicsBody(
        eng::PhysicsBody::createEdgeBox(visible, eng::kDefaultPhysicsMaterial, kEdgeBoxBorder));
    addChild(edges);
}

void GamePlayScene::addListeners() {
    eng::EventDispatcher& dispatcher = eng::Director::instance().eventDispatcher();

    // Nothing in the game moves by physics: every contact is refused.
    auto* contact = eng::EventListenerPhysicsContact::create();
    contact->onContactBegin = [](eng::EventListenerPhysicsContact::Contact&) { return false; };
    contact->onContactPreSolve = [](eng::EventListenerPhysicsContact::Contact&) { return false; };
    contact->onContactPostSolve = [](eng::EventListenerPhysicsContact::Contact&) {};
    dispatcher.addEventListenerWithSceneGraphPriority(contact, this);

    auto* acceleration = eng::EventListenerAcceleration::create(
        [](const eng::EventListenerAcceleration::Reading&) {});
    dispatcher.addEventListenerWithSceneGraphPriority(acceleration, this);

    auto* touches = eng::EventListenerTouchOneByOne::create();
    // A touch for which onTouchBegan returns true stops here; one it refuses goes on to the
    // listeners behind the scene.
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](eng::Touch* touch) { return onTouchBegan(touch); };
    touches->onTouchMoved = [this](eng::Touch* touch) { onTouchMoved(touch); };
    touches->onTouchEnded = [this](eng::Touch* touch) { onTouchEnded(touch); };
    touches->onTouchCancelled = [this](eng::Touch* touch) { onTouchCancelled(touch); };
    dispatcher.addEventListenerWithSceneGraphPriority(touches, this);
}

void GamePlayScene::loadMainLayout() {
    const LayoutRoot main =
        addLayout(settings_.mainLayout, kLayoutCentre, {0.5f, 0.5f}, settings_.mainLayoutZ);
    mainLayout_ = main.node;
    mainTimeline_ = main.timeline;
}

// Places a layout and records its root with its file name in roots_, where layoutFileOf looks it
// up for the part searches. Never returns null.
eng::Node* GamePlayScene::placeLayout(std::string_view file, eng::Vec2 position, eng::Vec2 anchor,
                                      int z) {
    eng::Node* root = eng::Layout::createNode(file);
    if (root == nullptr) {
        // The loader has reported it; the scene carries on with an empty stand-in.
        root = eng::Node::create();
    }
    root->setPosition(position);
    root->setAnchorPoint(anchor);
    addChild(root, z);
    roots_.push_back({root, std::string(file)});
    return root;
}

// Places the layout and attaches its timeline, held at frame 0 until something plays it.
GamePlayScene::LayoutRoot GamePlayScene::addLayout(std::string_view file, eng::Vec2 position,
                                                   eng::Vec2 anchor, int z) {
    eng::Node* root = placeLayout(file, position, anchor, z);
    return {root, runPartTimeline(root, file)};
}

// Waits two seconds, plays a random expression and starts over, so the first one comes two seconds
// after init's actions start running. The remainder picks the file: 13 % 8 gives 5.mp3. The loop
// runs on the scene node itself, so stopAllActions on the scene ends it.
void GamePlayScene::startExpressionTimer() {
    auto* expression = eng::CallFunc::create([this] {
        playEffect("sounds/expressions/" + std::to_string(lrand48() % kExpressionCount) + ".mp3",
                   false);
    });
    runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(kExpressionSeconds), expression)));
}

void GamePlayScene::loadOpenBook() {
    if (settings_.openBook.empty()) {
        return;
    }
    const LayoutRoot book = addLayout(settings_.openBook, {0, 0}, {0, 0}, 0);
    openBook_ = book.node;
    openBookTimeline_ = book.timeline;
}

void GamePlayScene::LoadButton() {
    if (settings_.hasTaskBook()) {
        loadTaskBook();
    }
    addCameraButton();
    // Without a next button next_ is never created here, which is why the touch and end-of-level
    // code test it for null. home_ is always made and is not tested.
    if (settings_.hasNextButton()) {
        next_ = eng::Sprite::create("next.png");
        next_->setName("next");
        next_->setPosition(settings_.next);
        addChild(next_, 1);
    }
    home_ = eng::Sprite::create("home.png");
    home_->setName("home");
    home_->setPosition(settings_.home);
    addChild(home_, 1);
    addSoundButton(settings_.soundButton, this);
    addEmitters();
    photoFrame_ = eng::Sprite::create("frame.png");
    photoFrame_->setPosition(0, 0);
    photoFrame_->setAnchorPoint({0, 0});
    // Stays hidden until a photograph is taken; it is added here so that it is ready above the
    // buttons.
    photoFrame_->setVisible(false);
    addChild(photoFrame_, 20);
    loadInterAd(this, nullptr);
}

// The layouts the settings call for, whether or not they have been placed yet. The main one comes
// first and the task book last; with no open book, two other layouts and a task book the list has
// four entries.
std::vector<std::string_view> GamePlaySceneSettings::layouts() const {
    std::vector<std::string_view> files{mainLayout};
    if (!openBook.empty()) {
        files.push_back(openBook);
    }
    files.insert(files.end(), otherLayouts.begin(), otherLayouts.end());
    if (hasTaskBook()) {
        files.push_back(kTaskBookLayout);
    }
    return files;
}

std::vector<std::string_view> GamePlayScene::placedLayouts() const {
    std::vector<std::string_view> files;
    for (const RootFile& root : roots_) {
        files.push_back(root.file);
    }
    return files;
}

void GamePlayScene::loadTaskBook() {
    const LayoutRoot book = addLayout(kTaskBookLayout, {0, 0}, {0, 0}, 10);
    taskBook_ = book.node;
    taskBookTimeline_ = book.timeline;
    // Uses the plain lookup, not spritePart: when "book" is missing or is not a sprite, the cast
    // gives null and the task book keeps its own look.
    if (auto* picture =
            dynamic_cast<eng::Sprite*>(eng::Layout::findNode(taskBook_, "book", kTaskBookLayout))) {
        picture->setTexture(settings_.tickImage);
    }
}

// The make-up and the party scene have no task book, so their camera comes first of all; the
// tailor shop's comes right after its book.
void GamePlayScene::addCameraButton() {
    if (settings_.camera == CameraButton::None) {
        return;
    }
    camera_ = eng::Sprite::create("camera.png");
    // Named so that scripts reach the buttons wherever a banner squeeze puts them.
    camera_->setName("camera");
    camera_->setPosition(settings_.cameraAt);
    // Any setting but None creates the button; one that is not Shown starts invisible, and making
    // it visible later is enough to bring it in.
    camera_->setVisible(settings_.camera == CameraButton::Shown);
    addChild(camera_, 1);
}

void GamePlayScene::addEmitters() {
    auto make = [this](const char* file, eng::Vec2 position, int z) {
        eng::ParticleSystem* emitter = eng::ParticleSystem::create(file);
        emitter->setPosition(position);
        addChild(emitter, z);
        // Stopped at once so that nothing bursts while the scene loads; resetSystem starts an
        // emitter when it is wanted.
        emitter->stopSystem();
        return emitter;
    };
    explosion_ = make("particles/explosion.plist", kLayoutCentre, 5);
    touchBurst_ = make("particles/tinyExp.plist", kLayoutCentre, 6);
    dressBurst_ = make("particles/dressExp.plist", {510, 50}, 6);
}

void GamePlayScene::onEnter() {
    exitDialog_ = exitMenu::createExitMenu(nullptr, this);
    // The dialog may be refused, and the scene then runs without one.
    if (exitDialog_ != nullptr) {
        addChild(exitDialog_, kExitDialogZ);
    }
    // The strip sits above the top edge, where a banner squeeze uncovers the screen.
    blackStrip_ = eng::Sprite::create("black.png");
    blackStrip_->setAnchorPoint({0, 0});
    blackStrip_->setScale(9.8f, 10.0f);
    blackStrip_->setPosition(0, 640);
    addChild(blackStrip_, 20);
    loadAd::onEnter();
}

// The intro starts only here, so its talk and animation do not run under the transition.
void GamePlayScene::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    // Next can be touched all through the scene, and the level-complete popup leads there too.
    if (settings_.hasNextButton()) {
        GameSceneRegistry::prefetchPictures(settings_.nextScene);
    }
    startIntro();
}

// --- touches
// --------------------------------------------------------------------------------------

eng::Vec2 GamePlayScene::touchPoint(eng::Touch* touch) const {
    // Turns the screen position into the scene's own coordinates, the space in which the bounding
    // boxes of its direct children are given. Hit tests therefore still match when the scene is
    // moved or scaled.
    return convertToNodeSpace(touch->location());
}

// Passes the rest position saved by addPupil rather than the pupil's current one, so every move is
// worked out from the same starting point.
void GamePlayScene::followWithEyes(eng::Vec2 point) {
    for (const Pupil& pupil : pupils_) {
        iMover(pupil.range, pupil.node, pupil.rest, point);
    }
}

// Returning false means the dispatcher sends no move or end for this touch. The eyes follow even a
// tap on home or next, but the burst and the step do not run for those.
bool GamePlayScene::onTouchBegan(eng::Touch* touch) {
    if (!isSceneTouchEnable()) {
        return false;
    }
    const eng::Vec2 point = touchPoint(touch);
    followWithEyes(point);
    // Once the scene is leaving, nothing else of the touch may run: no burst, no step.
    if (hits(home_, point)) {
        leaveHome();
        return true;
    }
    if (next_ != nullptr && hits(next_, point)) {
        leaveNext();
        return true;
    }
    touchBurst_->setPosition(point);
    touchBurst_->resetSystem();
    // Set anew for each touch, before the step sees it. A step that clears it gives the touch up,
    // and it passes on to other listeners.
    claimTouch_ = true;
    onStepTouchBegan(point);
    return claimTouch_;
}

void GamePlayScene::onTouchMoved(eng::Touch* touch) {
    const eng::Vec2 point = touchPoint(touch);
    followWithEyes(point);
    touchBurst_->setPosition(point);
    onStepTouchMoved(point);
}

void GamePlayScene::onTouchEnded(eng::Touch*) {
    touchBurst_->stopSystem();
    // Every pupil goes straight back to the place it had when addPupil recorded it.
    for (const Pupil& pupil : pupils_) {
        pupil.node->setPosition(pupil.rest);
    }
    onStepTouchEnded();
}

// A touch taken away by the system must end like a lifted finger, or the burst would keep running
// and the step would wait for an end.
void GamePlayScene::onTouchCancelled(eng::Touch* touch) {
    onTouchEnded(touch);
}

void GamePlayScene::leaveHome() {
    // Touch goes off first so that a second tap cannot start leaving again.
    disableSceneTouch();
    stopAllActions();
    stopAllEffect();
    // Played after stopAllEffect, which would otherwise cut it off.
    playEffect("sounds/selection.mp3", false);
    // Empties the dispatcher shared by all scenes, so it must come before createScene: a new scene
    // that registers its listeners while being built would lose them.
    eng::Director::instance().eventDispatcher().removeAllEventListeners();
    onLeaveHome();
    // Not the scene guessed: its pictures go before the map's come.
    GamePlaySceneSelection::prefetchPictures();
    runWithInterScene(GamePlaySceneSelection::createScene());
}

void GamePlayScene::leaveNext() {
    stopAllEffect();
    disableSceneTouch();
    // Must stay ahead of createScene, because a play scene adds its listeners in init and they
    // would be wiped with the old ones.
    eng::Director::instance().eventDispatcher().removeAllEventListeners();
    runWithInterScene(GameSceneRegistry::createScene(settings_.nextScene));
}

// --- end of the scene -------------------------------------------------------------------------

void GamePlayScene::tickStage(bool withExplosion) {
    // Null in scenes without a task book; the sound and the optional explosion still come.
    if (taskBookTimeline_ != nullptr) {
        taskBookTimeline_->play("TickAni", false);
    }
    playEffect("sounds/tick-sound.mp3", true);
    if (withExplosion) {
        explode();
    }
}

void GamePlayScene::levelCompleteStage() {
    stopAllEffect();
    // Scale 0 both hides the button and empties its bounding box, which hits refuses, so home and
    // next cannot be tapped behind the popup.
    home_->setScale(0);
    if (next_ != nullptr) {
        next_->setScale(0);
    }
    // Set whether or not the popup can be created.
    levelComplete_ = true;
    if (LevelUp* popup = LevelUp::createLevelUp(nullptr, this, settings_.levelNumber)) {
        addChild(popup, kPopupZ);
        popup->showLevel();
    }
}

// --- hit tests --------------------------------------------------------------------------------

bool GamePlayScene::hits(eng::Node* target, eng::Vec2 point) {
    const eng::Rect box = target->boundingBox();
    // An empty box is refused explicitly, since a point lying exactly on a button shrunk to
    // nothing could still count as inside. Visibility is not looked at here; hitsShown adds that.
    return box.size.width > 0 && box.size.height > 0 && box.containsPoint(point);
}

bool GamePlayScene::hitsShown(eng::Node* target, eng::Vec2 point) {
    return target->isVisible() && hits(target, point);
}

// Bounding boxes are in parent coordinates, so the two nodes should share a parent or have parents
// whose coordinates agree.
bool GamePlayScene::overlaps(eng::Node* item, eng::Node* target) {
    return item->boundingBox().intersectsRect(target->boundingBox());
}

// --- layout parts -----------------------------------------------------------------------------

std::string GamePlayScene::numbered(std::string_view stem, int number) {
    return std::string(stem) + std::to_string(number);
}

eng::Node* GamePlayScene::part(std::string_view path) {
    return part(mainLayout_, path);
}

// Gives the file a root was loaded from, or the node's own name when the root is not a placed
// layout, such as a part inside one.
std::string_view GamePlayScene::layoutFileOf(eng::Node* root) const {
    for (const RootFile& placed : roots_) {
        if (placed.root == root) {
            return placed.file;
        }
    }
    return root->name();
}

eng::Node* GamePlayScene::part(eng::Node* root, std::string_view path) {
    if (eng::Node* found = eng::Layout::findNode(root, path, layoutFileOf(root))) {
        return found;
    }
    // Reported by the lookup; a stand-in keeps the script running without the part.
    eng::Node* standIn = eng::Node::create();
    root->addChild(standIn);
    return standIn;
}

template <class Kind, class MakeStandIn>
Kind* GamePlayScene::partOfKind(eng::Node* root, std::string_view path, const char* kind,
                                MakeStandIn makeStandIn) {
    const std::string_view file = layoutFileOf(root);
    eng::Node* found = eng::Layout::findNode(root, path, file);
    if (auto* wanted = dynamic_cast<Kind*>(found)) {
        return wanted;
    }
    if (found != nullptr) {
        // A string_view need not end in a zero, so each length is passed along as the int that the
        // format's precision expects.
        eng::logf("layout: %.*s: \"%.*s\" is not %s", int(file.size()), file.data(),
                  int(path.size()), path.data(), kind);
    }
    Kind* standIn = makeStandIn();
    root->addChild(standIn);
    return standIn;
}

eng::Sprite* GamePlayScene::spritePart(std::string_view path) {
    return spritePart(mainLayout_, path);
}

eng::Sprite* GamePlayScene::spritePart(eng::Node* root, std::string_view path) {
    return partOfKind<eng::Sprite>(root, path, "a picture", [] { return eng::Sprite::create(); });
}

eng::ParticleSystem* GamePlayScene::emitterPart(std::string_view path) {
    return partOfKind<eng::ParticleSystem>(mainLayout_, path, "an emitter", [] {
        eng::ParticleDef silent;
        silent.maxParticles = 0;
        return eng::ParticleSystem::createWithDef(silent);
    });
}

eng::Timeline* GamePlayScene::runPartTimeline(eng::Node* node, std::string_view file) {
    eng::Timeline* timeline = eng::Timeline::create(file);
    // The timeline has to run on the node before it can drive it; pausing at frame 0 then shows
    // the first pose until a caller plays an animation.
    node->runAction(timeline);
    timeline->gotoFrameAndPause(0);
    return timeline;
}

eng::Timeline* GamePlayScene::loadPart(std::string_view path, std::string_view file) {
    return loadPart(mainLayout_, path, file);
}

eng::Timeline* GamePlayScene::loadPart(eng::Node* root, std::string_view path,
                                       std::string_view file) {
    return animatedPart(root, path, file).timeline;
}

GamePlayScene::AnimatedNode GamePlayScene::animatedPart(std::string_view path,
                                                        std::string_view file) {
    return animatedPart(mainLayout_, path, file);
}

GamePlayScene::AnimatedNode GamePlayScene::animatedPart(eng::Node* root, std::string_view path,
                                                        std::string_view file) {
    eng::Node* node = part(root, path);
    return {node, runPartTimeline(node, file)};
}

GamePlayScene::AnimatedNode GamePlayScene::loadGirl(std::string_view path) {
    return loadGirl(mainLayout_, path);
}

GamePlayScene::AnimatedNode GamePlayScene::loadGirl(eng::Node* root, std::string_view path) {
    const size_t slash = path.rfind('/');
    // The last piece of the path names the file as well: "Room/Girl2" gives "Girl2" and so
    // Girl2.csb. A path without a slash is used whole.
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return animatedPart(root, path, std::string(name) + ".csb");
}

void GamePlayScene::loadGirls(std::span<eng::Node*> girls, std::span<eng::Timeline*> timelines) {
    // Girls are numbered from 1, so index 0 loads Girl1. The shorter of the two spans sets how
    // many are loaded.
    for (size_t index = 0; index < girls.size() && index < timelines.size(); ++index) {
        const AnimatedNode girl = loadGirl(numbered("Girl", int(index) + 1));
        girls[index] = girl.node;
        timelines[index] = girl.timeline;
    }
}

void GamePlayScene::addPupil(eng::Node* girl, std::string_view bonePath) {
    eng::Node* pupil = eng::Layout::findNode(girl, bonePath, girl->name());
    // The limit also keeps the index into eyeRanges within pupilCount. A pupil that is not found
    // uses up no range, so the next one added takes it.
    if (pupil == nullptr || pupils_.size() >= size_t(settings_.pupilCount)) {
        return;
    }
    // The size is read before the push, so the first pupil gets eyeRanges[0]. The current position
    // becomes the rest position, so add pupils before anything moves them.
    pupils_.push_back({pupil, pupil->position(), settings_.eyeRanges[pupils_.size()]});
}

// --- hand hints -------------------------------------------------------------------------------

void GamePlayScene::loadHandHint(std::string_view path, std::string_view file) {
    eng::Node* hand = part(path);
    addHandHint(path, hand, runPartTimeline(hand, file));
}

void GamePlayScene::explode() {
    explosion_->resetSystem();
}

// Hides the tool while the work animation plays in its place; doneWorking is the counterpart that
// shows it again.
void GamePlayScene::startWorking(eng::Node* tool, eng::Timeline* work, std::string_view sound) {
    tool->setVisible(false);
    work->play("ShowerAni", false);
    playEffect(sound, true);
}

void GamePlayScene::doneWorking(eng::Node* tool) {
    // Silences every effect, not only the working sound.
    stopAllEffect();
    explode();
    tool->setVisible(true);
}

// --- rubbing ----------------------------------------------------------------------------------

bool GamePlayScene::rub(const RubDef& rubbing, int& moveCount) {
    return rubMove(rubbing, moveCount,
                   [this](std::string_view sound) { playEffect(sound, false); });
}

// The RubDef lives only for this call, so progress between moves is carried by the caller's
// moveCount.
bool GamePlayScene::rub(eng::Node* target, Rub direction, int& moveCount, std::string_view sound) {
    return rub(RubDef(target, direction, sound), moveCount);
}

void GamePlayScene::finishRub(const RubDef& rubbing, int& moveCount) {
    stopAllEffect();
    settleRub(rubbing);
    // Back to zero so that the next rubbing sharing this counter starts from the beginning.
    moveCount = 0;
}
