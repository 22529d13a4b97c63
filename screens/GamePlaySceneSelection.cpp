/*
 * Builds the animated map screen and turns a touch on one of its places into a scene change.
 * init() loads the layout, holds its main timeline at the first frame, sets the smaller parts
 * looping and wires the buttons; the intro then waits until the transition onto the screen has
 * ended. A scene button passes through onSceneButton(), where busy_ lets one touch through, while
 * home goes through menuCallback(). Both drop all event listeners just before they run the next
 * scene.
 */
#include "screens/GamePlaySceneSelection.h"

#include <string>

#include "eng/action.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/layout.h"
#include "eng/log.h"
#include "eng/menu.h"
#include "eng/particle_system.h"
#include "eng/texture_cache.h"
#include "eng/timeline.h"
#include "eng/ui_button.h"
#include "screens/MainMenu.h"
#include "screens/ScreenDecor.h"
#include "shell/GameSceneRegistry.h"

namespace {

constexpr const char* kMapFile = "SelectionScence.csb";
constexpr int kMapZOrder = 1;
constexpr eng::Vec2 kHomePosition{780, 60};
constexpr eng::Vec2 kNextPosition{880, 60};
constexpr eng::Vec2 kSoundButtonPosition{900, 60};
constexpr int kButtonMenuZOrder = 4;
constexpr const char* kTouchEmitterFile = "particles/selectiontouch.plist";
constexpr int kTouchEmitterZOrder = 5;
constexpr const char* kSelectionSound = "sounds/selection.mp3";
constexpr float kIntroDelaySeconds = 1.0f;
// Counted from the start of "Nocoming", not from the end of the transition: the glow begins 1.0 +
// 3.2 = 4.2 seconds in.
constexpr float kGlowDelaySeconds = 3.2f;

// A part of the map that runs the timeline of its own layout file; `paused` parts first stop
// at frame 0, as their file's first frame is not where the loop starts.
struct MapPart {
    const char* stem;      // node name without its number
    const char* fileStem;  // layout file name without its number and ".csb"
    int count;
    const char* animation;
    bool paused;
};

// Numbers run from 1 to count and are added to both names: the first row gives node "Shep1" the
// file "SeleShip1.csb" and "Shep2" the file "SeleShip2.csb".
constexpr MapPart kMapParts[] = {
    {"Shep", "SeleShip", 2, "MoveShip", false},
    {"KhTree", "SelectionTreeSkeleton", 5, "TreeAnimation", true},
    {"NorTree", "SelecTree", 5, "TreeAni", false},
    {"AniThing", "SeleThing", 7, "Thing1", true},
};

// Gives the node a looping timeline of its own, so the parts keep moving whatever mapTimeline_ is
// playing. The timeline is attached to the node before it is told to play.
void runLoop(eng::Node* node, const std::string& file, const char* animation, bool paused) {
    eng::Timeline* timeline = eng::Timeline::create(file);
    node->runAction(timeline);
    if (paused) {
        timeline->gotoFrameAndPause(0);
    }
    timeline->play(animation, true);
}

}  // namespace

bool GamePlaySceneSelection::init() {
    if (!loadAd::init()) {
        return false;
    }
    eng::TextureCache::instance().startScreen();
    // The map does not tilt; the listener is there so the device reports to this screen.
    eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(
        eng::EventListenerAcceleration::create(
            [](const eng::EventListenerAcceleration::Reading&) {}),
        this);

    selectedIndex_ = 0;
    busy_ = false;

    home_ = eng::MenuItemImage::create("home.png", "home.png",
                                       [this](eng::Ref* sender) { menuCallback(sender); });
    home_->setPosition(kHomePosition);
    next_ = eng::MenuItemImage::create("next.png", "next.png",
                                       [this](eng::Ref* sender) { menuCallback(sender); });
    next_->setPosition(kNextPosition);
    // Kept in the menu but hidden; menuCallback() ignores it as well.
    next_->setVisible(false);
    addSoundButton(kSoundButtonPosition, this);
    buttonMenu_ = eng::Menu::create(home_, next_);
    buttonMenu_->setPosition(0, 0);
    addChild(buttonMenu_, kButtonMenuZOrder);

    mapLayout_ = eng::Layout::createNode(kMapFile);
    if (mapLayout_ == nullptr) {
        // The loader has said what is missing; home still works on an empty map.
        mapLayout_ = eng::Node::create();
    }
    mapTimeline_ = eng::Timeline::create(kMapFile);
    mapLayout_->setPosition(480, 320);
    mapLayout_->setAnchorPoint({0.5f, 0.5f});
    addChild(mapLayout_, kMapZOrder);
    mapLayout_->runAction(mapTimeline_);
    // Holds the map on its opening frame until onEnterTransitionDidFinish() plays "Nocoming".
    mapTimeline_->gotoFrameAndPause(0);

    setUpMapParts();

    touchEmitter_ = eng::ParticleSystem::create(kTouchEmitterFile);
    addChild(touchEmitter_, kTouchEmitterZOrder);
    touchEmitter_->setDuration(eng::ParticleSystem::kEndless);
    // Silent until onSceneButton() places and restarts it. Being endless, it then goes on emitting
    // by itself while the scene changes.
    touchEmitter_->stopSystem();

    if (eng::Node* background = mapLayout_->childByName("bg")) {
        for (int k = 1; k <= kSceneButtonCount; ++k) {
            auto* button =
                dynamic_cast<eng::UiButton*>(background->childByName("btn" + std::to_string(k)));
            // A button missing from the layout, or of another type, leaves its slot null and the
            // others keep their numbers.
            if (button == nullptr) {
                continue;
            }
            // Names count from 1 and slots from 0: "btn1" fills slot 0 and "btn10" slot 9. The
            // listener captures index and button by value because it outlives this pass of the
            // loop.
            const int index = k - 1;
            sceneButtons_[index] = button;
            button->addTouchEventListener(
                [this, index, button](eng::Ref*, eng::UiButton::TouchEventType) {
                    onSceneButton(index, button);
                });
        }
    }

    addExitDialog(this, buttonMenu_);
    addBlackStrip(this);
    return true;
}

// The hand is looked up in the whole layout and started first, so it still moves when "bg" is
// missing; all the other parts hang below "bg" and are then skipped.
void GamePlaySceneSelection::setUpMapParts() {
    if (eng::Node* hand = eng::Layout::findNode(mapLayout_, "Hand", kMapFile)) {
        runLoop(hand, "HandAni1.csb", "HandAni", true);
    }
    eng::Node* background = eng::Layout::findNode(mapLayout_, "bg", kMapFile);
    if (background == nullptr) {
        return;
    }
    for (const MapPart& part : kMapParts) {
        for (int i = 1; i <= part.count; ++i) {
            const std::string number = std::to_string(i);
            eng::Node* node =
                eng::Layout::findNode(background, std::string(part.stem) + number, kMapFile);
            if (node != nullptr) {
                runLoop(node, std::string(part.fileStem) + number + ".csb", part.animation,
                        part.paused);
            }
        }
    }
}

void GamePlaySceneSelection::prefetchPictures() {
    eng::Layout::prefetchNextScreen({kMapFile});
}

void GamePlaySceneSelection::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    // A player new to the map starts at its first place.
    GameSceneRegistry::prefetchPictures(1);
    // The sequence runs on the screen itself, which is why stopAllActions() in menuCallback() can
    // cancel whatever part of it is still to come.
    runAction(eng::Sequence::create(
        eng::DelayTime::create(kIntroDelaySeconds),
        eng::CallFunc::create([this] { mapTimeline_->play("Nocoming", false); }),
        eng::DelayTime::create(kGlowDelaySeconds),
        eng::CallFunc::create([this] { mapTimeline_->play("NoGlow", true); })));
}

void GamePlaySceneSelection::onSceneButton(int index, eng::UiButton* button) {
    // Every phase counts, so a touch that only begins on a button is enough.
    selectedIndex_ = index;
    // One press reports several phases. The first one accepted sets busy_, so the later ones stop
    // here and cannot start a second scene. busy_ is not cleared again on this screen.
    if (busy_ || !isSceneTouchEnable()) {
        return;
    }
    eng::log("touch is working");
    busy_ = true;
    buttonMenu_->setEnabled(false);

    const eng::Vec2 position = button->position();
    touchEmitter_->setPosition(position);
    touchEmitter_->resetSystem();
    playEffect(kSelectionSound, false);
    eng::logf("position x = %f, y = %f", position.x, position.y);

    eng::Director::instance().eventDispatcher().removeAllEventListeners();
    // Another place than the one guessed: its pictures go before the chosen scene's come.
    GameSceneRegistry::prefetchPictures(unsigned(selectedIndex_) + 1);
    // Slots 0 to 9 become scene numbers 1 to 10, the same shift as for the prefetch above.
    runScene(GameSceneRegistry::createScene(unsigned(selectedIndex_) + 1));
}

void GamePlaySceneSelection::menuCallback(eng::Ref* sender) {
    if (sender != home_) {
        return;
    }
    // Cancels an intro still waiting, so it cannot start a map animation while the screen is being
    // left. Older effects are stopped before the selection sound, which would otherwise be cut off
    // with them.
    stopAllActions();
    stopAllEffect();
    home_->setEnabled(false);
    playEffect(kSelectionSound, false);
    eng::Director::instance().eventDispatcher().removeAllEventListeners();
    runScene(MainMenu::createScene());
}
