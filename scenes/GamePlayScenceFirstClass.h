#pragma once
// The third gameplay scene: a hair-cutting lesson. A teacher pops up and explains; the player
// opens the lesson book, runs the shower and the scissors, combs the messy hair, drops the cut
// hair pieces into the dustbin, brushes the floor dust away, wipes two water spots with the
// sponge and puts three items back into the cupboard, in order. Three girls watch (idle loops
// and eye follow). Everything else is the frame (GamePlayScene).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/sprite.h"
#include "scenes/GamePlayScene.h"

class GamePlayScenceFirstClass
    : public GamePlaySceneOf<GamePlayScenceFirstClass, GamePlaySceneId::FirstClass> {
  public:
    // The script that plays the scene by itself (see GamePlayScenes.h).
    static std::string_view autoplaySteps();

    static constexpr int kGirlCount = 3;
    static constexpr int kWorkingItemCount = 4;
    static constexpr int kHairCount = 3;
    static constexpr int kSpotCount = 2;
    static constexpr int kMoveItemCount = 3;
    // Where a released dragged item flies back to.
    static constexpr eng::Vec2 kCombHome{575.93f, 113.4f};
    static constexpr eng::Vec2 kHairHome[kHairCount] = {
        {179.38f, 148.7f}, {299.97f, 114.49f}, {524.36f, 95.34f}};
    static constexpr eng::Vec2 kBrushHome{818.49f, 100.24f};
    static constexpr eng::Vec2 kSpongeHome{81.44f, 146.92f};
    static constexpr eng::Vec2 kMoveItemHome[kMoveItemCount] = {
        {829.53f, 60.75f}, {168.99f, 49.0f}, {302.63f, 290.19f}};

    eng::Node* workingItem(int number) const { return workingItems_[number - 1]; }
    eng::Node* comb() const { return comb_; }
    eng::Node* bookOpen() const { return bookOpen_; }
    eng::Node* messyHair() const { return hairKharb_; }
    eng::Node* hairPiece(int number) const { return hair_[number - 1]; }
    eng::Node* dustbin() const { return dustbin_; }
    eng::Node* brush() const { return brush_; }
    eng::ParticleSystem* brushDust() const { return dust_; }
    eng::Node* floorDust() const { return floorDust_; }
    eng::Node* sponge() const { return sponge_; }
    eng::Node* waterSpot(int number) const { return water_[number - 1]; }
    eng::Node* spotHand(int number) const { return handHint(kSpotHands[number - 1]); }
    eng::Node* moveItem(int number) const { return moveItems_[number - 1]; }
    eng::Node* girl(int number) const { return girls_[number - 1]; }
    eng::Timeline* cleaningTimeline() const { return cleaningTimeline_; }

  protected:
    void loadParts() override;
    void startIntro() override;

  private:
    static constexpr std::string_view kSpotHands[kSpotCount] = {"CleanBg/Hand1", "CleanBg/Hand2"};

    static constexpr std::string_view kHairSteps[kHairCount] = {"hair 1", "hair 2", "hair 3"};
    static constexpr std::string_view kMoveItemSteps[kMoveItemCount] = {"item 1", "item 2",
                                                                        "item 3"};

    void setLessonSteps();
    Step bookStep();
    Step bookOpenStep();
    Step showerStep();
    Step scissorsStep();
    Step toolStep(std::string_view name, int item, eng::Timeline* working, int stopFrame,
                  std::string_view loopSound, std::string_view nextHint, std::string_view next);
    Step combStep();
    std::vector<SceneBeat> combDoneBeats();
    Step hairStep(int piece);
    bool allHairInTheBin() const;
    void bringTheBrush();
    Step brushStep();
    bool brushMove(int& moves);
    Step spongeStep();
    std::vector<SceneBeat> spongeDoneBeats();
    bool spongeMove(int& moves);
    Step moveItemStep(int item);
    std::vector<SceneBeat> lessonDoneBeats();
    std::function<void(bool)> hideHintWhenOver();
    void sendHomeLooping(eng::Node* node, eng::Vec2 home, eng::Timeline* timeline,
                         std::string hint);

    eng::Node* girls_[kGirlCount] = {};
    eng::Timeline* girlTimelines_[kGirlCount] = {};
    eng::Node* workingItems_[kWorkingItemCount] = {};
    eng::Sprite* comb_ = nullptr;
    eng::Node* bookOpen_ = nullptr;
    eng::Node* hairKharb_ = nullptr;
    eng::Timeline* popUpTimeline_ = nullptr;
    eng::Timeline* showerTimeline_ = nullptr;
    eng::Timeline* scissorTimeline_ = nullptr;
    eng::Timeline* cleaningTimeline_ = nullptr;
    eng::Node* floorDust_ = nullptr;
    eng::Node* dustbin_ = nullptr;
    eng::Timeline* dustbinTimeline_ = nullptr;
    eng::Node* brush_ = nullptr;
    eng::ParticleSystem* dust_ = nullptr;
    eng::Node* sponge_ = nullptr;
    eng::Node* water_[kSpotCount] = {};
    eng::Node* hair_[kHairCount] = {};
    eng::Node* moveItems_[kMoveItemCount] = {};
    bool spotClean_[kSpotCount] = {};
};
