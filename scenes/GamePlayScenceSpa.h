#pragma once
// The fifth gameplay scene: three customers come through the door one after the other. The
// first gets two face masks, each rubbed on and rinsed off; the second a mask rubbed on, rinsed
// while a second layer comes, and wiped off with the towel; the third her leg waxed, the strip
// pulled, her spots creamed and her brows plucked. Each customer has a panel of three working
// items whose looping animations show which one is next; there is no hand hint. Everything else
// is the frame (GamePlayScene), with the scene's own button places.

#include <functional>
#include <string_view>
#include <vector>

#include "scenes/GamePlayScene.h"

class GamePlayScenceSpa : public GamePlaySceneOf<GamePlayScenceSpa, GamePlaySceneId::Spa> {
  public:
    // The script that plays the scene by itself (see GamePlayScenes.h).
    static std::string_view autoplaySteps();

    // Panels and their items are numbered from 1, as their nodes are; the per-item members are
    // indexed by the number less one.
    static constexpr int kPanelCount = 3;
    static constexpr int kItemCount = 3;
    static constexpr int kGirlCount = 3;
    // Girls 1 and 3 wear two masks each; "leg1" and "leg2" are the third customer's legs,
    // "leg3" the wax over them.
    static constexpr int kMaskCount = 2;
    static constexpr int kLegCount = 3;
    // The rubbing items, in the order a move rubs them: panel 1 item 1, panel 1 item 3, panel 2
    // item 1, panel 2 item 3, panel 3 item 1.
    static constexpr int kRubbingCount = 5;

    eng::Node* workingItem(int panel, int item) const { return items_[panel - 1][item - 1]; }
    eng::Timeline* panelTimeline(int panel) const { return panelTimelines_[panel - 1]; }
    eng::Node* girl(int number) const { return girls_[number - 1].node; }
    // "mask" 1 or 2 of girl 1 or girl 3.
    eng::Node* mask(int girl, int number) const { return masks_[girl == 1 ? 0 : 1][number - 1]; }
    eng::Node* leg(int number) const { return legs_[number - 1]; }
    eng::Node* strip() const { return strip_; }
    eng::Node* dummy() const { return dummy_; }
    eng::Timeline* doorTimeline() const { return doorTimeline_; }
    eng::Timeline* customersTimeline() const { return customersTimeline_; }
    eng::Timeline* showerTimeline() const { return showerTimeline_; }
    // Where a rubbing item (panel, item) flies back to.
    static eng::Vec2 homeOf(int panel, int item);

  protected:
    void loadParts() override;
    void startIntro() override;

  private:
    // The steps in the order a player meets them, one function a row.
    void addSteps();
    Step firstMaskStep();
    Step firstRinseStep();
    Step secondMaskStep();
    Step secondRinseStep();
    Step clayMaskStep();
    Step clayRinseStep();
    Step towelStep();
    Step waxStep();
    Step stripStep();
    Step creamStep();
    Step pluckStep();
    // A rub of panel `panel`'s item `item` over `over`: picked up with the panel at `restFrame`,
    // flown home in `doneHomeSeconds` when done, the panel looping `hint` again after a drop.
    Step rubStep(std::string_view name, int panel, int item, int restFrame, eng::Node* over,
                 RubDef rubbing, float doneHomeSeconds, std::string_view hint);
    // Panel 1's and panel 2's rinse: the shower runs over the face while the masks change.
    void rinse(int panel, std::function<void()> fades);
    void rinseDone(int panel);
    void nextCustomerComes(int panel, std::string_view leaves, std::string_view comes,
                           int nextPanel, std::string_view arms,
                           std::function<void()> beforePanel = {});
    eng::Node* item(int panel, int item) const { return items_[panel - 1][item - 1]; }
    eng::Timeline* panel(int number) const { return panelTimelines_[number - 1]; }

    eng::Node* items_[kPanelCount][kItemCount] = {};
    eng::Timeline* panelTimelines_[kPanelCount] = {};
    AnimatedNode girls_[kGirlCount] = {};
    eng::Node* masks_[2][kMaskCount] = {};
    eng::Node* legs_[kLegCount] = {};
    eng::Node* strip_ = nullptr;
    eng::Node* dummy_ = nullptr;
    eng::Timeline* doorTimeline_ = nullptr;
    eng::Timeline* customersTimeline_ = nullptr;
    eng::Timeline* showerTimeline_ = nullptr;
};
