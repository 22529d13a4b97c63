#pragma once
// The last gameplay scene: a fashion show and a party. Three girls walk one after the other onto
// the stage and show themselves; the third wins and gets the prize cup. Then the party moves to a
// table where the player makes juice step by step and serves cookies and glasses to the girls.
// From the table on, the camera photographs the screen and leads to the photo screen, the only
// way forward: the scene has no task book, no next button and no level-complete popup. Party
// music plays on the stage, the usual music from the table on (and after home).
//
// The steps, in order: "stage girl 1", "stage girl 2", "stage girl 3" (the winner), "cup",
// "work 1" ... "work 4", "juice machine", "girl 1 cookie", "girl 1 glass", ... "girl 3 glass",
// and "camera", armed from the table on.

#include <string>
#include <string_view>
#include <vector>

#include "eng/event_dispatcher.h"
#include "scenes/GamePlayScene.h"

class GamePlayScenceParty : public GamePlaySceneOf<GamePlayScenceParty, GamePlaySceneId::Party> {
  public:
    // The script that plays the scene by itself (see GamePlayScenes.h), up to the camera.
    static std::string_view autoplaySteps();

    static constexpr int kGirlCount = 3;
    static constexpr int kWorkCount = 5;
    static constexpr int kWorkingItemCount = 6;
    // The hand hint hangs from above the stage, pointing down at the girl who waits.
    static constexpr eng::Vec2 kHandStart{446.44f, 664.88f};
    static constexpr float kHandRotation = 120.13f;
    static constexpr float kPhotoFadeSeconds = 0.8f;

    eng::Node* stageGirl(int number) const { return stageGirls_[number - 1]; }
    eng::Node* tableGirl(int number) const { return tableGirls_[number - 1]; }
    eng::Node* working1() const { return working1_; }
    eng::Node* work(int number) const { return works_[number - 1]; }
    eng::Node* workingItem(int number) const { return workingItems_[number - 1]; }
    eng::Node* eatingLayout() const { return eating_.node; }

    // The camera: every listener goes, the screen is photographed without home and camera, in
    // the photo frame and unsqueezed; the photo screen follows a capture that succeeded, and a
    // failed one gives the scene back with its listeners and a notice.
    void forwardButtonTapped();

  protected:
    void loadParts() override;
    void startIntro() override;
    void onLeaveHome() override;
    void onScreenShot(bool succeeded, const std::string& path) override;

  private:
    struct Presentation;
    void addSteps();
    void addStageSteps(std::vector<Step>& steps);
    // What every girl does when she is tapped: she stops breathing and walks to the front.
    void presentGirl(int number, std::string_view walk);
    std::vector<Beat> showBeats(const Presentation& girl);
    std::vector<Beat> winnerBeats();
    std::vector<Beat> toTheTableBeats();
    void addJuiceSteps(std::vector<Step>& steps);
    std::vector<Beat> juiceBeats();
    void addTableSteps(std::vector<Step>& steps);
    Step itemStep(int number);
    void switchMusic(std::string_view path);

    eng::Node* stageGirls_[kGirlCount] = {};
    eng::Timeline* stageGirlTimelines_[kGirlCount] = {};
    eng::Node* tableGirls_[kGirlCount] = {};
    eng::Node* working1_ = nullptr;
    eng::Node* works_[kWorkCount] = {};
    eng::Node* workingItems_[kWorkingItemCount] = {};
    eng::Timeline* stageTimeline_ = nullptr;
    eng::Timeline* pop1Timeline_ = nullptr;
    eng::Timeline* pop2Timeline_ = nullptr;
    eng::Timeline* juiceTimeline_ = nullptr;
    LayoutRoot eating_{};
    // What the camera took away, for a capture that fails.
    eng::ListenerSnapshot listenersBeforePhoto_;
    float squeezeBeforePhoto_ = 1.0f;
};
