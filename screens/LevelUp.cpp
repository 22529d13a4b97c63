#include "screens/LevelUp.h"

#include <cstdlib>
#include <string>

#include "eng/action.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/layout.h"
#include "eng/menu.h"
#include "eng/particle_system.h"
#include "eng/sprite.h"
#include "eng/timeline.h"
#include "screens/GamePlaySceneSelection.h"
#include "shell/GameSceneRegistry.h"

namespace {

constexpr const char* kLayoutFile = "levelUpMenu.csb";
constexpr int kLayoutZOrder = 15;
constexpr float kLayoutGlobalZOrder = 10;
constexpr unsigned kLastLevel = 10;
constexpr const char* kStarEmitterNames[LevelUp::kStarEmitterCount] = {
    "particleStar1", "particleStar2", "particleStar3"};

bool hits(eng::Node* button, eng::Vec2 point) {
    return button != nullptr && button->boundingBox().containsPoint(point);
}

}  // namespace

bool LevelUp::init(eng::Menu* menu, eng::Layer* hostLayer, int levelNumber) {
    if (!loadAd::init()) {
        return false;
    }
    levelNumber_ = levelNumber;
    openedBy_ = hostLayer;

    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](eng::Touch* touch) { return onTouchBegan(touch); };
    eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                       this);

    touchReady_ = false;
    popupLayout_ = eng::Layout::createNode(kLayoutFile);
    if (popupLayout_ == nullptr) {
        // The loader has said what is wrong; an empty popup still lets the scene carry on.
        popupLayout_ = eng::Node::create();
    }
    if (menu != nullptr) {
        menu->setEnabled(false);
        menu->setVisible(false);
    }
    popupLayout_->setPosition(480, 320);
    popupLayout_->setAnchorPoint({0.5f, 0.5f});
    addChild(popupLayout_, kLayoutZOrder);
    popupLayout_->setGlobalZOrder(kLayoutGlobalZOrder);
    popupTimeline_ = eng::Timeline::create(kLayoutFile);
    popupLayout_->runAction(popupTimeline_);
    // Next is the likely way on: that scene's pictures decode while the popup plays.
    GameSceneRegistry::prefetchPictures(unsigned(levelNumber_) + 1);

    background_ = eng::Layout::findNode(popupLayout_, "bg", kLayoutFile);
    if (background_ != nullptr) {
        home_ = eng::Layout::findNode(background_, "home", kLayoutFile);
        next_ = eng::Layout::findNode(background_, "next", kLayoutFile);
        refresh_ = eng::Layout::findNode(background_, "refresh", kLayoutFile);
        if (levelNumber_ == int(kLastLevel) && next_ != nullptr) {
            // There is no scene after the last one.
            next_->setScale(0);
        }
        levelPicture_ =
            dynamic_cast<eng::Sprite*>(eng::Layout::findNode(background_, "levelNo", kLayoutFile));
        if (levelPicture_ != nullptr) {
            levelPicture_->setTexture("levelupNumebrs/" + std::to_string(levelNumber_) + ".png");
        }
        for (int i = 0; i < kStarEmitterCount; ++i) {
            starEmitters_[i] = dynamic_cast<eng::ParticleSystem*>(
                eng::Layout::findNode(background_, kStarEmitterNames[i], kLayoutFile));
            if (starEmitters_[i] != nullptr) {
                starEmitters_[i]->stopSystem();
            }
        }
    }
    return true;
}

void LevelUp::showLevel() {
    runAction(eng::Sequence::create(eng::CallFunc::create([this] {
                                        playEffect("congratulation2.mp3", false);
                                        popupTimeline_->play("enter", false);
                                    }),
                                    eng::CallFunc::create([this] { revealStars(); })));
}

void LevelUp::revealStars() {
    touchReady_ = true;
    starCount_ = int(lrand48() % 2) + 1;
    popupTimeline_->play("star" + std::to_string(starCount_), false);
    if (starEmitters_[0] != nullptr) {
        starEmitters_[0]->resetSystem();
    }
    playEffect("category_0.mp3", false);
    if (starCount_ == 2) {
        if (starEmitters_[1] != nullptr) {
            starEmitters_[1]->resetSystem();
        }
        playEffect("category_1.mp3", false);
    }
}

bool LevelUp::onTouchBegan(eng::Touch* touch) {
    // Never claims: the scene below hears the touch too. A closed gate (an exit dialog open over
    // the popup) keeps the buttons shut, as on every other screen.
    if (!touchReady_ || background_ == nullptr || !isSceneTouchEnable()) {
        return false;
    }
    const eng::Vec2 point = background_->convertToNodeSpace(touch->location());
    if (hits(home_, point)) {
        leave();
        // Not the scene guessed: its pictures go before the map's come.
        GamePlaySceneSelection::prefetchPictures();
        runScene(GamePlaySceneSelection::createScene());
    } else if (hits(refresh_, point)) {
        leaveFor(unsigned(levelNumber_));
    } else if (hits(next_, point)) {
        leaveFor(unsigned(levelNumber_) + 1);
    }
    return false;
}

void LevelUp::leaveFor(unsigned levelNumber) {
    // After the last level, next has shrunk to a point that still counts as inside its box.
    // Leaving there would take every listener away for no scene: the popup stays as it is.
    if (GameSceneRegistry::entry(levelNumber) == nullptr) {
        return;
    }
    leave();
    GameSceneRegistry::prefetchPictures(levelNumber);
    runSceneNumber(levelNumber);
}

void LevelUp::leave() {
    eng::Director::instance().eventDispatcher().removeAllEventListeners();
    playEffect("selection.mp3", false);
}

void LevelUp::runSceneNumber(unsigned levelNumber) {
    if (eng::Scene* scene = GameSceneRegistry::createScene(levelNumber)) {
        runScene(scene);
    }
}
