/*
 * Builds the front screen in init, starts its animations once the fade into it has finished, and
 * turns touches into pupil movement or a button press. loadMainLayout fills the node and timeline
 * members, and a part the layout lacks stays null, which the later steps test for. Until the fade
 * is over, the main picture and the girls are held at frame 0. Touches arrive through the listener
 * set up in init; a press on play closes the touch gate, removes the listeners and queues the
 * steps that end in the next scene.
 */
#include "screens/MainMenu.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "bridge/BannerSqueeze.h"
#include "bridge/NDKHelper.h"
#include "eng/action.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/layout.h"
#include "eng/particle_system.h"
#include "eng/platform.h"
#include "eng/scene.h"
#include "eng/texture_cache.h"
#include "eng/timeline.h"
#include "promo/mainAd.h"
#include "screens/GamePlaySceneSelection.h"
#include "screens/ScreenDecor.h"
#include "settings/SettingsKeys.h"

namespace {

constexpr const char* kMainLayoutFile = "MainMenu.csb";
constexpr const char* kPublisherPage = "market://search?q=pub:Fennistock";
constexpr const char* kSelectionSound = "sounds/selection.mp3";
constexpr int kExpressionSoundCount = 8;

constexpr eng::Vec2 kScreenCentre{480, 320};
constexpr float kMoreFunX = 240;
constexpr eng::Vec2 kSoundButtonPosition{750, 60};
constexpr int kTouchBurstZOrder = 6;
constexpr int kPromotionZOrder = 30;
// The edge box reaches 200 units above the screen; its border is 3 units wide.
constexpr float kEdgeBoxExtraHeight = 200;
constexpr float kEdgeBoxBorder = 3;

// Where the pupils sit in each girl's layout: girl 3's upper body hangs from a bone of its own.
constexpr const char* kPupilPaths[MainMenu::kGirlCount] = {
    "Main/faceBone/lenBone/len",
    "Main/faceBone/lenBone/len",
    "Main/BodyBone/faceBone/lenBone/len",
};

// One girl's idle cycle: each step waits, then plays its animation once; the last step only
// waits.
struct IdleStep {
    // Seconds counted from the start of the animation before it, not from its end, because
    // starting an animation does not hold up the cycle.
    float wait;
    // Null for a step that only waits.
    const char* animation;
};
// The first girl breathes at 0.5 s, moves her hand at 2.7 s and again at 5.9 s, and starts over at
// 10.9 s. The cycles of the other two last 10.2 s and 9.4 s, so the three drift out of step
// instead of moving as one.
const std::vector<IdleStep> kIdleCycles[MainMenu::kGirlCount] = {
    {{0.5f, "BreathAni"}, {2.2f, "HandAni1"}, {3.2f, "HandAni2"}, {5.0f, nullptr}},
    {{1.0f, "BreathAni"}, {2.2f, "HandAni1"}, {7.0f, nullptr}},
    {{0.5f, "BreathAni"}, {2.2f, "HandAni1"}, {3.2f, "HandAni2"}, {3.5f, nullptr}},
};
// Slows the girls' timelines only. The waits in kIdleCycles run as actions on the girl nodes and
// keep their full length.
constexpr float kIdleTimeSpeed = 0.5f;

constexpr float kTitleComesAfter = 0.5f;
// Counted from the start of "textComing", so the loop begins 0.5 + 2.2 = 2.7 s after the fade has
// finished.
constexpr float kTitleLoopsAfter = 2.2f;

// Indices start at 0 and layout names at 1: index 0 gives "Girl1". The same name finds the node
// and, with ".csb" added, the girl's timeline file.
std::string girlName(int index) {
    return "Girl" + std::to_string(index + 1);
}

// Timelines are run as actions on their nodes, so stopping the actions of the whole tree stops the
// animations too.
void stopNodeAndDescendants(eng::Node* node) {
    node->stopAllActions();
    node->unscheduleAll();
    for (eng::Node* child : node->children()) {
        stopNodeAndDescendants(child);
    }
}

// A null node counts as a miss, so a button the layout lacks can't be pressed, and onPlay may use
// play_ without testing it.
bool hits(eng::Node* node, eng::Vec2 point) {
    return node != nullptr && node->boundingBox().containsPoint(point);
}

}  // namespace

bool MainMenu::init() {
    if (!loadAd::init()) {
        return false;
    }
    eng::TextureCache::instance().startScreen();
    settings::bannerAllowed.write(true);
    addEdgeBox();
    listenToAccelerometer();
    listenToTouches();
    loadMainLayout();
    // lrand48 is never negative, so the remainder is 0 to 7 and names one of "0.mp3" to "7.mp3";
    // 13, for example, picks "5.mp3".
    playEffect("sounds/expressions/" + std::to_string(lrand48() % kExpressionSoundCount) + ".mp3",
               false);
    touchBurst_ = eng::ParticleSystem::create("particles/tinyExp.plist");
    touchBurst_->setPosition(kScreenCentre);
    addChild(touchBurst_, kTouchBurstZOrder);
    // Stays off until onTouchBegan restarts it at the finger.
    touchBurst_->stopSystem();
    return true;
}

void MainMenu::addEdgeBox() {
    const eng::Size visible = eng::Director::instance().visibleSize();
    const eng::Size box(visible.width, visible.height + kEdgeBoxExtraHeight);
    eng::Node* edges = eng::Node::create();
    // Centring the box at half its own size puts its lower left corner at the origin, so all the
    // extra height lies above the screen. With a visible size of 960 by 640 the box is 960 by 840,
    // centred at (480, 420).
    edges->setPosition(box.width / 2, box.height / 2);
    edges->setPhysicsBody(
        eng::PhysicsBody::createEdgeBox(box, eng::kDefaultPhysicsMaterial, kEdgeBoxBorder));
    addChild(edges);
}

// The accelerometer is switched on and listened to, but nothing on this screen moves by it.
void MainMenu::listenToAccelerometer() {
    eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(
        eng::EventListenerAcceleration::create(
            [](const eng::EventListenerAcceleration::Reading&) {}),
        this);
}

void MainMenu::listenToTouches() {
    eng::EventListenerTouchOneByOne* listener = eng::EventListenerTouchOneByOne::create();
    // A touch that onTouchBegan claims by returning true goes to no listener below this one. Only
    // a claimed touch is reported to the other three handlers.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](eng::Touch* touch) { return onTouchBegan(touch); };
    listener->onTouchMoved = [this](eng::Touch* touch) { onTouchMoved(touch); };
    listener->onTouchEnded = [this](eng::Touch* touch) { onTouchEnded(touch); };
    listener->onTouchCancelled = [this](eng::Touch* touch) { onTouchEnded(touch); };
    eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                       this);
}

void MainMenu::loadMainLayout() {
    mainLayout_ = eng::Layout::createNode(kMainLayoutFile);
    // All the members set below keep their null values and init still succeeds, so the screen
    // comes up without pictures or buttons.
    if (mainLayout_ == nullptr) {
        return;
    }
    mainLayout_->setPosition(kScreenCentre);
    mainLayout_->setAnchorPoint({0.5f, 0.5f});
    addChild(mainLayout_, 0);
    mainTimeline_ = eng::Timeline::create(kMainLayoutFile);
    mainLayout_->runAction(mainTimeline_);
    mainTimeline_->gotoFrameAndPause(0);

    moreFun_ = eng::Layout::findNode(mainLayout_, "moreFun", kMainLayoutFile);
    if (moreFun_ != nullptr) {
        // Only x is overridden; the height comes from the layout.
        moreFun_->setPosition(kMoreFunX, moreFun_->position().y);
        eng::Timeline* moreFunTimeline = eng::Timeline::create("MoreFun.csb");
        moreFun_->runAction(moreFunTimeline);
        // Set looping here, while the other timelines wait for onEnterTransitionDidFinish.
        moreFunTimeline->play("MoreFunAni", true);
    }
    title_ = eng::Layout::findNode(mainLayout_, "Title", kMainLayoutFile);
    if (title_ != nullptr) {
        titleTimeline_ = eng::Timeline::create("MainTitle.csb");
        title_->runAction(titleTimeline_);
    }
    play_ = eng::Layout::findNode(mainLayout_, "Play", kMainLayoutFile);
    if (play_ != nullptr) {
        playTimeline_ = eng::Timeline::create("MainPlay.csb");
        play_->runAction(playTimeline_);
    }
    for (int i = 0; i < kGirlCount; ++i) {
        eng::Node* girl = eng::Layout::findNode(mainLayout_, girlName(i), kMainLayoutFile);
        girls_[size_t(i)] = girl;
        // Her node and timeline both stay null, and startIdleLoops skips her.
        if (girl == nullptr) {
            continue;
        }
        eng::Timeline* timeline = eng::Timeline::create(girlName(i) + ".csb");
        girl->runAction(timeline);
        timeline->gotoFrameAndPause(0);
        girlTimelines_[size_t(i)] = timeline;
    }
    for (int i = 0; i < kGirlCount; ++i) {
        eng::Node* girl = girls_[size_t(i)];
        // The path starts inside the girl's own layout, so the search starts at her node and not
        // at the main layout.
        eng::Node* pupil = girl == nullptr
                               ? nullptr
                               : eng::Layout::findNode(girl, kPupilPaths[i], kMainLayoutFile);
        pupils_[size_t(i)] = pupil;
        if (pupil != nullptr) {
            // Taken before any touch can move the pupil; onTouchEnded puts it back exactly here.
            restPositions_[size_t(i)] = pupil->position();
        }
    }
}

void MainMenu::onEnter() {
    playbackGroundMusic("sounds/bg.mp3");
    addSoundButton(kSoundButtonPosition, this);

    addBlackStrip(this);

    settings::bannerAllowed.write(true);
    // Built before "isOnMain" is written, so that it reads what the screen before left there.
    mainAd* promotions = mainAd::createmainAd(nullptr, this);
    settings::isAdShowing.write(false);
    settings::isOnMain.write(true);
    undoBannerSqueeze(this);
    if (promotions != nullptr) {
        // Above the touch burst at 6 and the black strip at 20.
        addChild(promotions, kPromotionZOrder);
    }
    // Comes last, so that what was added above is already a child when the base class enters the
    // screen.
    loadAd::onEnter();
}

void MainMenu::prefetchPictures() {
    eng::Layout::prefetchNextScreen({kMainLayoutFile});
}

void MainMenu::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    // Play is the way on from here.
    GamePlaySceneSelection::prefetchPictures();
    playEffect("sounds/welcome.mp3", false);
    if (mainTimeline_ != nullptr) {
        mainTimeline_->play("PicAni", true);
    }
    if (playTimeline_ != nullptr) {
        playTimeline_->play("PlayAni", true);
    }
    if (titleTimeline_ != nullptr) {
        eng::Timeline* title = titleTimeline_;
        // Runs on the screen itself, so stopEverything cancels a title that has not come in yet.
        runAction(eng::Sequence::create(
            eng::DelayTime::create(kTitleComesAfter),
            eng::CallFunc::create([title] { title->play("textComing", false); }),
            eng::DelayTime::create(kTitleLoopsAfter),
            eng::CallFunc::create([title] { title->play("textAni", true); })));
    }
    startIdleLoops();
}

void MainMenu::startIdleLoops() {
    for (int i = 0; i < kGirlCount; ++i) {
        eng::Node* girl = girls_[size_t(i)];
        eng::Timeline* timeline = girlTimelines_[size_t(i)];
        if (girl == nullptr || timeline == nullptr) {
            continue;
        }
        timeline->setTimeSpeed(kIdleTimeSpeed);
        std::vector<eng::FiniteTimeAction*> cycle;
        for (const IdleStep& step : kIdleCycles[i]) {
            cycle.push_back(eng::DelayTime::create(step.wait));
            if (step.animation != nullptr) {
                // Points to a string literal, which outlives the callback that captures it.
                const char* animation = step.animation;
                cycle.push_back(eng::CallFunc::create(
                    [timeline, animation] { timeline->play(animation, false); }));
            }
        }
        // The closing wait of each cycle is the pause before its first step comes round again.
        girl->runAction(eng::RepeatForever::create(eng::Sequence::createWithList(cycle)));
    }
}

// --- touches ------------------------------------------------------------------------------------

void MainMenu::followFinger(eng::Vec2 point) {
    for (int i = 0; i < kGirlCount; ++i) {
        if (pupils_[size_t(i)] != nullptr) {
            // Gets the saved rest position, not the pupil's present one, which an earlier move may
            // have shifted.
            iMover(kEyeRanges[size_t(i)], pupils_[size_t(i)], restPositions_[size_t(i)], point);
        }
    }
}

bool MainMenu::onTouchBegan(eng::Touch* touch) {
    // onPlay closes this gate; a touch refused here moves no pupil and presses nothing.
    if (!isSceneTouchEnable()) {
        return false;
    }
    const eng::Vec2 point = convertToNodeSpace(touch->location());
    followFinger(point);
    touchBurst_->setPosition(point);
    touchBurst_->resetSystem();
    // Does not return: the touch is still claimed, and the pupils go on following it.
    if (hits(moreFun_, point)) {
        onMoreFun();
    }
    if (hits(play_, point)) {
        onPlay();
        // The listeners are gone by now and the screen is on its way out, so the touch is not
        // claimed.
        return false;
    }
    return true;
}

// Buttons are tested only when a touch begins, so sliding a finger onto one does not press it.
void MainMenu::onTouchMoved(eng::Touch* touch) {
    const eng::Vec2 point = convertToNodeSpace(touch->location());
    touchBurst_->setPosition(point);
    followFinger(point);
}

void MainMenu::onTouchEnded(eng::Touch*) {
    touchBurst_->stopSystem();
    for (int i = 0; i < kGirlCount; ++i) {
        if (pupils_[size_t(i)] != nullptr) {
            pupils_[size_t(i)]->setPosition(restPositions_[size_t(i)]);
        }
    }
}

// The screen stays and the gate stays open: the player can touch again at once.
void MainMenu::onMoreFun() {
    // Must come before the selection sound, which it would otherwise cut off.
    stopAllEffect();
    playEffect(kSelectionSound, false);
    eng::openURL(kPublisherPage);
}

void MainMenu::onPlay() {
    stopAllEffect();
    playEffect(kSelectionSound, false);
    disableSceneTouch();
    eng::Director::instance().eventDispatcher().removeAllEventListeners();
    // Queued as an action instead of called directly, so the touch handler can return before the
    // screen is taken down.
    play_->runAction(
        eng::Sequence::create(eng::CallFunc::create([this] {
                                  loadBannerAd(this);
                                  settings::isOnMain.write(false);
                              }),
                              eng::CallFunc::create([] { SendMessageWithParams("showAd"); }),
                              eng::CallFunc::create([this] {
                                  // This also stops the sequence now running, since play_ is a
                                  // descendant of the screen. runScene therefore has to follow in
                                  // the same callback; as a further step of the sequence it would
                                  // never be reached.
                                  stopEverything();
                                  runScene(GamePlaySceneSelection::createScene());
                              })));
}

void MainMenu::stopEverything() {
    stopNodeAndDescendants(this);
}
