#pragma once
// The second gameplay scene: a fashion magazine is opened, then three girls each wait for the
// two items of their look. The player drags each group's items, first then second, into the
// girl's bag; when a girl has both she comes for her bag, waves and leaves, and when all three
// have left the task book ticks. The girls here do not follow the finger with their eyes.
// Everything else is the frame (GamePlayScene).

#include <string>
#include <string_view>
#include <vector>

#include "scenes/GamePlayScene.h"

class GamePlayScenceItemMagazine
    : public GamePlaySceneOf<GamePlayScenceItemMagazine, GamePlaySceneId::ItemMagazine> {
  public:
    // The script that plays the scene by itself (see GamePlayScenes.h).
    static std::string_view autoplaySteps();

    static constexpr int kGroupCount = 3;
    static constexpr int kItemCount = 2;
    // Where each group's items lie and fly back to, [group][item].
    static constexpr eng::Vec2 kItemHome[kGroupCount][kItemCount] = {
        {{847.95f, 108.9f}, {145.78f, 105.19f}},
        {{841.89f, 247.37f}, {955.99f, 86.77f}},
        {{431.11f, 237.17f}, {649.58f, 268.77f}},
    };

    // The steps of group `group`'s item `item`, both from 0: "group 1 first item" ...
    static std::string_view itemStep(int group, int item);

    eng::Node* magazineButton() const { return magazineButton_; }
    eng::Node* item(int group, int item) const { return items_[group][item]; }
    eng::Node* bag(int group) const { return bags_[group]; }
    eng::Node* groupHand(int group) const { return handHint(hands_[group]); }
    eng::Node* girl(int group) const { return girls_[group]; }

  protected:
    void loadParts() override;
    void startIntro() override;

  private:
    void addSteps();
    // Taken from its place and dragged into its group's bag.
    Step itemIntoBag(int group, int item);
    std::vector<Beat> firstItemPlaced(int group);
    std::vector<Beat> secondItemPlaced(int group);
    void groupLeft();

    eng::Node* magazineButton_ = nullptr;
    eng::Timeline* magazineTimeline_ = nullptr;
    eng::Node* items_[kGroupCount][kItemCount] = {};
    eng::Timeline* groupTimelines_[kGroupCount] = {};
    eng::Node* girls_[kGroupCount] = {};
    eng::Timeline* girlTimelines_[kGroupCount] = {};
    // The bags the items go into, "Frame1" to "Frame3" in the layout.
    eng::Node* bags_[kGroupCount] = {};
    eng::Timeline* bagTimelines_[kGroupCount] = {};
    // The hint names: "ItemBg2/Hand1" ...
    std::string hands_[kGroupCount];
    bool groupDone_[kGroupCount] = {};
};
