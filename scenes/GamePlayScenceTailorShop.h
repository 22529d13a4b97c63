#pragma once
// The seventh gameplay scene, played on two copies of a tailor shop ("TailorShop.csb", then
// "TailorShop1.csb"). In each a customer says what she wants, the player taps two dresses on
// the rail, works the sewing machine's pedal and has the model measured; then the dress-up panel
// comes, where items chosen from the grid fly onto the dress form (three categories a shop) and
// the camera photographs the design into the gallery. The panel's cross ends the shop; after the
// second the task book ticks and the level-complete popup comes. Everything else is the frame
// (GamePlayScene).

#include <string>
#include <string_view>
#include <vector>

#include "scenes/GamePlayScene.h"
#include "scenes/ItemGrid.h"

class GamePlayScenceTailorShop
    : public GamePlaySceneOf<GamePlayScenceTailorShop, GamePlaySceneId::TailorShop> {
  public:
    // The script that plays the scene by itself (see GamePlayScenes.h).
    static std::string_view autoplaySteps();

    static constexpr int kShopCount = 2;
    static constexpr int kCategoryCount = 6;
    static constexpr float kFlightSeconds = 0.7f;

    // The flight of a chosen item's picture from the screen centre onto its dress, which shows
    // the picture when the flight lands. `item` is not used.
    void updateTexture(int category, const std::string& picture, eng::Sprite* item,
                       eng::Sprite* target);
    // The camera: hides the buttons, the cross and the grid, frames the screen and captures it.
    void forwardButtonTapped();

    // With the grid's own state: currentCategory, currentPage, gridOpen.
    ItemGrid itemGrid;

    // The nodes and timelines of one shop's layout.
    struct Shop {
        eng::Node* root = nullptr;
        eng::Timeline* timeline = nullptr;
        std::string hand;
        eng::Node* idleGirl = nullptr;
        eng::Timeline* idleGirlTimeline = nullptr;
        eng::Node* tailorGirl1 = nullptr;
        eng::Timeline* tailorGirl1Timeline = nullptr;
        eng::Node* tailorMain = nullptr;
        eng::Sprite* cloth = nullptr;
        eng::Timeline* tailorGirl2Timeline = nullptr;
        eng::Timeline* popUp1 = nullptr;
        eng::Timeline* popUp2 = nullptr;
        eng::Node* measuringGirl = nullptr;
        eng::Timeline* measuringTimeline = nullptr;
        eng::Node* pedal = nullptr;
        eng::Node* dress2 = nullptr;
        eng::Node* dress3 = nullptr;
    };
    const Shop& shop(int index) const { return shops_[index]; }
    eng::Node* panel() const { return panel_; }
    eng::Timeline* panelTimeline() const { return panelTimeline_; }
    eng::Node* categoryButton(int number) const { return categoryButtons_[number - 1]; }
    eng::Sprite* dress(int number) const { return dresses_[number - 1]; }
    eng::Node* cross() const { return cross_; }
    eng::Node* grid() const { return itemGrid.grid(); }

  protected:
    void loadParts() override;
    void startIntro() override;

  private:
    void loadShop(int index, eng::Node* root, eng::Timeline* timeline, const char* idleGirlFile,
                  const char* popUpStem);
    void loadPanel();
    // The customer comes in and says what she wants; then the shop's first dress is armed.
    void customerArrives(int index);
    void addSteps();
    std::vector<Step> shopSteps(int index);
    Step pedalStep(int index);
    Step measureStep(int index);
    std::vector<SceneBeat> secondDressTalk(int index);
    std::vector<SceneBeat> thirdDressTalk(int index);
    std::vector<SceneBeat> sewing(int index);
    std::vector<SceneBeat> measuring(int index);
    Step crossStep(int index);
    void chooseItem(const ItemGrid::Item& item);

    Shop shops_[kShopCount];
    eng::Node* panel_ = nullptr;
    eng::Timeline* panelTimeline_ = nullptr;
    eng::Node* categoryButtons_[kCategoryCount] = {};
    eng::Sprite* dresses_[kCategoryCount] = {};
    eng::Node* cross_ = nullptr;
};
