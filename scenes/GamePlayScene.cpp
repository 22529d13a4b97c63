#include "scenes/GamePlayScene.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "eng/action.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/layout.h"
#include "eng/particle_system.h"
#include "eng/sprite.h"
#include "eng/texture_cache.h"
#include "eng/timeline.h"
#include "promo/exitMenu.h"
#include "shell/GamePlaySceneSelection.h"
#include "shell/GameSceneRegistry.h"
#include "shell/LevelUp.h"

namespace {

constexpr eng::Vec2 kLayoutCentre{480, 320};
constexpr float kExpressionSeconds = 2.0f;
constexpr int kExpressionCount = 8;
constexpr float kEdgeBoxBorder = 3.0f;
constexpr int kPopupZ = 20;
constexpr int kExitDialogZ = 100;

}  // namespace

GamePlayScene::GamePlayScene(GamePlaySceneId id) : settings_(gamePlaySceneSettings(id)) {}

bool GamePlayScene::init(eng::PhysicsWorld* world) {
    if (!loadAd::init()) {
        return false;
    }
    // Nothing of the screen before is shown again.
    eng::TextureCache::instance().removeAll();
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
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](eng::Touch* touch) { return onTouchBegan(touch); };
    touches->onTouchMoved = [this](eng::Touch* touch) { onTouchMoved(touch); };
    touches->onTouchEnded = [this](eng::Touch* touch) { onTouchEnded(touch); };
    touches->onTouchCancelled = [this](eng::Touch* touch) { onTouchCancelled(touch); };
    dispatcher.addEventListenerWithSceneGraphPriority(touches, this);
}

void GamePlayScene::loadMainLayout() {
    mainLayout_ = eng::Layout::createNode(settings_.mainLayout);
    if (mainLayout_ == nullptr) {
        // The loader has reported it; the scene carries on with an empty stage.
        mainLayout_ = eng::Node::create();
    }
    mainLayout_->setPosition(kLayoutCentre);
    mainLayout_->setAnchorPoint({0.5f, 0.5f});
    addChild(mainLayout_, 0);
    mainTimeline_ = runPartTimeline(mainLayout_, settings_.mainLayout);
}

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
    openBook_ = eng::Layout::createNode(settings_.openBook);
    if (openBook_ == nullptr) {
        openBook_ = eng::Node::create();
    }
    openBook_->setPosition(0, 0);
    openBook_->setAnchorPoint({0, 0});
    addChild(openBook_, 0);
    openBookTimeline_ = runPartTimeline(openBook_, settings_.openBook);
}

void GamePlayScene::LoadButton() {
    if (settings_.hasTaskBook()) {
        loadTaskBook();
    }
    addCameraButton();
    if (settings_.hasNextButton()) {
        next_ = eng::Sprite::create("next.png");
        next_->setPosition(settings_.next);
        addChild(next_, 1);
    }
    home_ = eng::Sprite::create("home.png");
    home_->setPosition(settings_.home);
    addChild(home_, 1);
    addSoundButton(settings_.soundButton, this);
    addEmitters();
    photoFrame_ = eng::Sprite::create("frame.png");
    photoFrame_->setPosition(0, 0);
    photoFrame_->setAnchorPoint({0, 0});
    photoFrame_->setVisible(false);
    addChild(photoFrame_, 20);
    loadInterAd(this, nullptr);
}

void GamePlayScene::loadTaskBook() {
    taskBook_ = eng::Layout::createNode("Book.csb");
    if (taskBook_ == nullptr) {
        taskBook_ = eng::Node::create();
    }
    taskBook_->setPosition(0, 0);
    taskBook_->setAnchorPoint({0, 0});
    addChild(taskBook_, 10);
    taskBookTimeline_ = runPartTimeline(taskBook_, "Book.csb");
    if (auto* book =
            dynamic_cast<eng::Sprite*>(eng::Layout::findNode(taskBook_, "book", "Book.csb"))) {
        book->setTexture(settings_.tickImage);
    }
}

// The make-up and the party scene have no task book, so their camera comes first of all; the
// tailor shop's comes right after its book.
void GamePlayScene::addCameraButton() {
    if (settings_.camera == CameraButton::None) {
        return;
    }
    camera_ = eng::Sprite::create("camera.png");
    camera_->setPosition(settings_.cameraAt);
    camera_->setVisible(settings_.camera == CameraButton::Shown);
    addChild(camera_, 1);
}

void GamePlayScene::addEmitters() {
    auto make = [this](const char* file, eng::Vec2 position, int z) {
        eng::ParticleSystem* emitter = eng::ParticleSystem::create(file);
        emitter->setPosition(position);
        addChild(emitter, z);
        emitter->stopSystem();
        return emitter;
    };
    explosion_ = make("particles/explosion.plist", kLayoutCentre, 5);
    touchBurst_ = make("particles/tinyExp.plist", kLayoutCentre, 6);
    dressBurst_ = make("particles/dressExp.plist", {510, 50}, 6);
}

void GamePlayScene::onEnter() {
    exitDialog_ = exitMenu::createExitMenu(nullptr, this);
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

void GamePlayScene::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    startIntro();
}

// --- touches
// --------------------------------------------------------------------------------------

eng::Vec2 GamePlayScene::touchPoint(eng::Touch* touch) const {
    return convertToNodeSpace(touch->location());
}

void GamePlayScene::followWithEyes(eng::Vec2 point) {
    for (const Pupil& pupil : pupils_) {
        iMover(pupil.range, pupil.node, pupil.rest, point);
    }
}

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
    onStepTouchBegan(point);
    return true;
}

void GamePlayScene::onTouchMoved(eng::Touch* touch) {
    const eng::Vec2 point = touchPoint(touch);
    followWithEyes(point);
    touchBurst_->setPosition(point);
    onStepTouchMoved(point);
}

void GamePlayScene::onTouchEnded(eng::Touch*) {
    touchBurst_->stopSystem();
    for (const Pupil& pupil : pupils_) {
        pupil.node->setPosition(pupil.rest);
    }
    onStepTouchEnded();
}

void GamePlayScene::onTouchCancelled(eng::Touch* touch) {
    onTouchEnded(touch);
}

void GamePlayScene::leaveHome() {
    disableSceneTouch();
    stopAllActions();
    stopAllEffect();
    playEffect("sounds/selection.mp3", false);
    eng::Director::instance().eventDispatcher().removeAllEventListeners();
    runWithInterScene(GamePlaySceneSelection::createScene());
}

void GamePlayScene::leaveNext() {
    stopAllEffect();
    disableSceneTouch();
    eng::Director::instance().eventDispatcher().removeAllEventListeners();
    runWithInterScene(GameSceneRegistry::createScene(settings_.nextScene));
}

// --- end of the scene -------------------------------------------------------------------------

void GamePlayScene::tickStage(bool withExplosion) {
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
    home_->setScale(0);
    if (next_ != nullptr) {
        next_->setScale(0);
    }
    levelComplete_ = true;
    if (LevelUp* popup = LevelUp::createLevelUp(nullptr, this, settings_.levelNumber)) {
        addChild(popup, kPopupZ);
        popup->showLevel();
    }
}

// --- hit tests --------------------------------------------------------------------------------

bool GamePlayScene::hits(eng::Node* target, eng::Vec2 point) {
    const eng::Rect box = target->boundingBox();
    return box.size.width > 0 && box.size.height > 0 && box.containsPoint(point);
}

bool GamePlayScene::overlaps(eng::Node* item, eng::Node* target) {
    return item->boundingBox().intersectsRect(target->boundingBox());
}

// --- layout parts -----------------------------------------------------------------------------

eng::Node* GamePlayScene::part(std::string_view path) {
    if (eng::Node* found = eng::Layout::findNode(mainLayout_, path, settings_.mainLayout)) {
        return found;
    }
    // Reported by the lookup; a stand-in keeps the script running without the part.
    eng::Node* standIn = eng::Node::create();
    mainLayout_->addChild(standIn);
    return standIn;
}

eng::Timeline* GamePlayScene::runPartTimeline(eng::Node* node, std::string_view file) {
    eng::Timeline* timeline = eng::Timeline::create(file);
    node->runAction(timeline);
    timeline->gotoFrameAndPause(0);
    return timeline;
}

eng::Timeline* GamePlayScene::loadPart(std::string_view path, std::string_view file) {
    return runPartTimeline(part(path), file);
}

void GamePlayScene::loadHandHint(std::string_view path, std::string_view file) {
    hand_ = part(path);
    eng::Timeline* timeline = eng::Timeline::create(file);
    hand_->runAction(timeline);
    timeline->play("HandAni", true);
    hand_->setVisible(false);
}

void GamePlayScene::addPupil(eng::Node* girl, std::string_view bonePath) {
    eng::Node* pupil = eng::Layout::findNode(girl, bonePath, girl->name());
    if (pupil == nullptr || pupils_.size() >= size_t(settings_.pupilCount)) {
        return;
    }
    pupils_.push_back({pupil, pupil->position(), settings_.eyeRanges[pupils_.size()]});
}

// --- steps ------------------------------------------------------------------------------------

void GamePlayScene::then(std::initializer_list<Beat> beats) {
    std::vector<eng::FiniteTimeAction*> chain;
    for (const Beat& beat : beats) {
        chain.push_back(eng::DelayTime::create(beat.seconds));
        chain.push_back(eng::CallFunc::create(beat.action));
    }
    runAction(eng::Sequence::createWithList(chain));
}

void GamePlayScene::stopAt(eng::Timeline* timeline, int frame) {
    timeline->gotoFrameAndPause(frame);
}

void GamePlayScene::stopAtAndPlay(eng::Timeline* timeline, int frame, std::string_view animation,
                                  bool loop) {
    stopAt(timeline, frame);
    timeline->play(animation, loop);
}

void GamePlayScene::runIdleLoop(eng::Node* girl, eng::Timeline* timeline, float timeSpeed,
                                std::initializer_list<IdleBeat> beats) {
    timeline->setTimeSpeed(timeSpeed);
    std::vector<eng::FiniteTimeAction*> loop;
    for (const IdleBeat& beat : beats) {
        loop.push_back(eng::DelayTime::create(beat.seconds));
        if (!beat.animation.empty()) {
            std::string animation(beat.animation);
            loop.push_back(
                eng::CallFunc::create([timeline, animation] { timeline->play(animation, false); }));
        }
    }
    girl->runAction(eng::RepeatForever::create(eng::Sequence::createWithList(loop)));
}

void GamePlayScene::showHandHint() {
    hand_->setVisible(true);
}

void GamePlayScene::hideHandHint() {
    hand_->setVisible(false);
}

void GamePlayScene::moveHandHint(eng::Vec2 position) {
    hand_->setPosition(position);
}

void GamePlayScene::hideHandHintAt(eng::Vec2 position) {
    hideHandHint();
    moveHandHint(position);
}

void GamePlayScene::explode() {
    explosion_->resetSystem();
}

void GamePlayScene::pickUp(eng::Node* item) {
    // An item picked up again on its way home stays with the finger.
    item->stopAllActions();
}

void GamePlayScene::dragTo(eng::Node* item, eng::Vec2 point) {
    item->setPosition(point);
}

void GamePlayScene::sendHome(eng::Node* item, eng::Vec2 home, std::function<void()> afterHome) {
    item->stopAllActions();
    auto* way = eng::MoveTo::create(kDropBackSeconds, home);
    if (afterHome) {
        item->runAction(eng::Sequence::create(way, eng::CallFunc::create(std::move(afterHome))));
    } else {
        item->runAction(way);
    }
}

bool GamePlayScene::rub(eng::Node* target, Rub direction, int& moveCount, std::string_view sound) {
    const int opacity = target->opacity();
    const bool done =
        direction == Rub::Remove ? opacity <= kRubRemovedOpacity : opacity >= kRubAppliedOpacity;
    if (done) {
        return true;
    }
    ++moveCount;
    if (moveCount % kRubSoundEvery == 0) {
        playEffect(sound, false);
    }
    target->setOpacity(uint8_t(direction == Rub::Remove ? opacity - 1 : opacity + 1));
    return false;
}
