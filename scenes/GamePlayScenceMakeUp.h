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
#include "scenes/ItemGrid.h"

class GamePlayScenceMakeUp : public GamePlaySceneOf<GamePlayScenceMakeUp, GamePlaySceneId::MakeUp> {
  public:
    // The script that plays the scene by itself (see GamePlayScenes.h).
    static std::string_view autoplaySteps();

    static constexpr int kGirlCount = 3;
    static constexpr int kCategoryCount = 9;

    // The camera: hides the buttons and the grid, frames the screen and captures it.
    void forwardButtonTapped();

    // With its own state: currentCategory, currentPage, gridOpen.
    ItemGrid itemGrid;

    eng::Node* girl(int number) const { return girls_[number - 1]; }
    eng::Node* skeleton(int number) const { return skeletons_[number - 1]; }
    eng::Node* girlButton(int number) const { return girlButtons_[number - 1]; }
    eng::Node* categoryButton(int number) const { return categoryButtons_[number - 1]; }
    eng::Sprite* target(int category) const { return targets_[category - 1]; }
    eng::Node* grid() const { return itemGrid.grid(); }
    eng::Timeline* girlStageTimeline(int number) const { return stageTimelines_[number - 1]; }
    eng::Timeline* panelTimeline(int number) const { return panelTimelines_[number - 1]; }

  protected:
    void loadParts() override;
    void startIntro() override;

  private:
    void addSteps();
    void startIdleLoop(int girlIndex);
    void bringGirlOnStage(int girlIndex);
    void applyItem(const ItemGrid::Item& item);

    eng::Node* girls_[kGirlCount] = {};
    eng::Timeline* stageTimelines_[kGirlCount] = {};
    eng::Node* skeletons_[kGirlCount] = {};
    eng::Timeline* bodyTimelines_[kGirlCount] = {};
    eng::Node* panels_[kGirlCount] = {};
    eng::Timeline* panelTimelines_[kGirlCount] = {};
    eng::Node* girlButtons_[kGirlCount] = {};
    eng::Node* categoryButtons_[kCategoryCount] = {};
    eng::Sprite* targets_[kCategoryCount] = {};
    eng::Timeline* curtainTimeline_ = nullptr;
    int selectedGirl_ = 0;
};
