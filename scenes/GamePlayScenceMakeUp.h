#pragma once
// The sixth gameplay scene, free play: three girls take turns on a make-up stage. Each girl has a
// panel of three make-up categories; a category opens a two-page column of six items, and an
// item is painted onto the girl by swapping the picture of a node of her skeleton. The camera
// photographs the look into the gallery; next leads straight to the tailor shop. There is no
// task book, no hand hint and no level-complete popup. Everything else is the frame
// (GamePlayScene).

#include <string>
#include <string_view>

#include "scenes/GamePlayScene.h"

class GamePlayScenceMakeUp : public GamePlayScene {
  public:
    static GamePlayScenceMakeUp* create(eng::PhysicsWorld* world) {
        return makeScreen<GamePlayScenceMakeUp>(world);
    }
    static eng::Scene* createScene() { return createSceneWithWorld<GamePlayScenceMakeUp>(); }
    // The script that plays the scene by itself (see GamePlayScenes.h).
    static std::string_view autoplaySteps();

    static constexpr int kGirlCount = 3;
    static constexpr int kCategoryCount = 9;
    static constexpr int kPageCount = 2;
    static constexpr int kSlotCount = 3;

    GamePlayScenceMakeUp() : GamePlayScene(GamePlaySceneId::MakeUp) {}
    ~GamePlayScenceMakeUp() override = default;

    // Shows the slots of the current page of the current category, and nothing else of the grid.
    void gridFun();
    // Closes the grid: every item and the grid itself hidden.
    void gridFunOut();
    // The camera: hides the buttons and the grid, frames the screen and captures it.
    void forwardButtonTapped();
    void onScreenShot(bool succeeded, const std::string& path);

    int selectedGirl = 0;
    bool girlButtonArmed[kGirlCount] = {};
    bool categoryArmed[kCategoryCount] = {};
    int currentCategory = 0;
    int currentPage = 0;
    bool gridOpen = false;
    bool cameraReady = true;
    bool lookChanged = false;

    eng::Node* girl(int number) const { return girls_[number - 1]; }
    eng::Node* skeleton(int number) const { return skeletons_[number - 1]; }
    eng::Node* girlButton(int number) const { return girlButtons_[number - 1]; }
    eng::Node* categoryButton(int number) const { return categoryButtons_[number - 1]; }
    eng::Sprite* target(int category) const { return targets_[category - 1]; }
    eng::Node* grid() const { return grid_; }
    eng::Node* pageForward() const { return pageForward_; }
    eng::Node* pageBack() const { return pageBack_; }
    eng::Sprite* item(int category, int page, int slot) const {
        return items_[category - 1][page][slot];
    }
    eng::Timeline* girlStageTimeline(int number) const { return stageTimelines_[number - 1]; }
    eng::Timeline* panelTimeline(int number) const { return panelTimelines_[number - 1]; }

  protected:
    void loadParts() override;
    void startIntro() override;
    void onStepTouchBegan(eng::Vec2 point) override;

  private:
    void loadItems();
    void hideEveryItem();
    void startIdleLoop(int girlIndex);
    // Each step answers whether it took the touch, so that the next checks do not run.
    bool cameraStep(eng::Vec2 point);
    void girlButtonStep(eng::Vec2 point);
    bool categoryStep(eng::Vec2 point);
    bool pageStep(eng::Vec2 point);
    void itemStep(eng::Vec2 point);
    void bringGirlOnStage(int girlIndex);
    void applyItem(int page, int slot);
    bool gridHits(eng::Node* child, eng::Vec2 point);
    void showButtons(bool shown);

    eng::Node* girls_[kGirlCount] = {};
    eng::Timeline* stageTimelines_[kGirlCount] = {};
    eng::Node* skeletons_[kGirlCount] = {};
    eng::Timeline* bodyTimelines_[kGirlCount] = {};
    eng::Node* panels_[kGirlCount] = {};
    eng::Timeline* panelTimelines_[kGirlCount] = {};
    eng::Node* girlButtons_[kGirlCount] = {};
    eng::Node* categoryButtons_[kCategoryCount] = {};
    eng::Sprite* targets_[kCategoryCount] = {};
    eng::Sprite* items_[kCategoryCount][kPageCount][kSlotCount] = {};
    eng::Node* grid_ = nullptr;
    eng::Node* pageForward_ = nullptr;
    eng::Node* pageBack_ = nullptr;
    eng::Timeline* curtainTimeline_ = nullptr;
};
