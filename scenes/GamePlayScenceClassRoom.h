#pragma once
// The first gameplay scene: three girls in a classroom. The player brings up the board, writes
// with the chalk, rubs the wrong text out with the duster, writes again, opens the calendar,
// marks a date with the pencil and dials the phone; a third girl comes in and talks in a pop-up,
// and the task book ticks. Everything else is the frame (GamePlayScene).

#include <string_view>
#include <vector>

#include "scenes/GamePlayScene.h"

class GamePlayScenceClassRoom
    : public GamePlaySceneOf<GamePlayScenceClassRoom, GamePlaySceneId::ClassRoom> {
  public:
    // The script that plays the scene by itself (see GamePlayScenes.h).
    static std::string_view autoplaySteps();

    static constexpr int kGirlCount = 3;
    static constexpr int kWorkingItemCount = 4;
    // Where the duster lies on the board's tray.
    static constexpr eng::Vec2 kDusterHome{594.16f, 94.59f};

    eng::Node* workingItem(int number) const { return workingItems_[number - 1]; }
    eng::Node* girl(int number) const { return girls_[number - 1]; }
    eng::Node* board() const { return boardBg_; }
    eng::Node* wrongText() const { return text4_; }
    eng::Node* chalk() const { return chalk_; }
    eng::Node* duster() const { return duster_; }
    eng::Node* dusterStar() const { return star_; }
    eng::Node* mobile() const { return mobile_; }
    eng::Timeline* boardTimeline() const { return boardTimeline_; }
    eng::Timeline* phoneTimeline() const { return phoneTimeline_; }
    eng::Timeline* popUpTimeline() const { return popUpTimeline_; }

  protected:
    void loadParts() override;
    void startIntro() override;

  private:
    // The steps in the order a player meets them, one function a row.
    void addSteps();
    Step boardStep();
    Step chalkStep();
    Step dusterStep();
    void dropDuster();
    Step secondChalkStep();
    Step calendarStep();
    Step pencilStep();
    Step phoneStep();
    Step dialStep();
    // The chalk writes on the board from `frame` on.
    void write(int frame, std::string_view animation);
    void dial();
    std::vector<Beat> callBeats();

    eng::Node* girls_[kGirlCount] = {};
    eng::Timeline* girlTimelines_[kGirlCount] = {};
    eng::Node* workingItems_[kWorkingItemCount] = {};
    eng::Node* boardBg_ = nullptr;
    eng::Node* text4_ = nullptr;
    eng::Node* chalk_ = nullptr;
    eng::Node* duster_ = nullptr;
    eng::Node* star_ = nullptr;
    eng::Node* mobile_ = nullptr;
    eng::Timeline* boardTimeline_ = nullptr;
    eng::Timeline* phoneTimeline_ = nullptr;
    eng::Timeline* popUpTimeline_ = nullptr;
};
