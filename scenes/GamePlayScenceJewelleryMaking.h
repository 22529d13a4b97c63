#pragma once
// The ninth gameplay scene: two girls watch while the player makes four pieces of jewellery. The
// necklace and then the bracelet are made on one tool panel: hammer, nozzle, a polishing cloth
// rubbed over the piece's parts until each shines, and a diamond. The ring and then the earrings
// each have a board with a brush, rubbed over the piece until the new colour has replaced the
// old, and a diamond. After the earrings the task book ticks. Everything else is the frame
// (GamePlayScene).

#include <cstdint>
#include <string_view>

#include "scenes/GamePlayScene.h"

class GamePlayScenceJewelleryMaking
    : public GamePlaySceneOf<GamePlayScenceJewelleryMaking, GamePlaySceneId::JewelleryMaking> {
  public:
    // The script that plays the scene by itself (see GamePlayScenes.h).
    static std::string_view autoplaySteps();

    static constexpr int kGirlCount = 2;
    static constexpr int kPanelButtonCount = 4;
    static constexpr int kBoardButtonCount = 2;
    static constexpr int kMaxParts = 3;
    // Where the polishing cloth and the two brushes wait beside the piece.
    static constexpr eng::Vec2 kClothHome{410.64f, 260.56f};
    static constexpr eng::Vec2 kBrushHome{253.3f, 177.6f};

    // 1 for the necklace, 2 for the bracelet; 0 before the panel is up.
    int32_t jewelPass = 0;
    bool panelButtonArmed[kPanelButtonCount] = {};
    bool clothArmed = false;
    bool clothDragging = false;
    // Every rubbing of the scene counts here, the brushes' too.
    int32_t rubCount = 0;
    struct PartDone {
        bool necklace[2] = {};
        bool bracelet[3] = {};
    };
    PartDone partDone;
    bool ringButtonArmed[kBoardButtonCount] = {};
    bool earringButtonArmed[kBoardButtonCount] = {};
    struct BrushFlags {
        bool ring = false;
        bool earrings = false;
    };
    BrushFlags brushArmed;
    BrushFlags brushDragging;

    // A piece made on the panel: its parts' dull and shining layers and the areas rubbed.
    struct Piece {
        eng::Node* node = nullptr;
        eng::Timeline* timeline = nullptr;
        int partCount = 0;
        eng::Node* dull[kMaxParts] = {};
        eng::Node* shining[kMaxParts] = {};
        eng::Node* area[kMaxParts] = {};
        bool* done = nullptr;
    };
    // A board with its brush: the old and the new colour and the area rubbed.
    struct Board {
        eng::Node* node = nullptr;
        eng::Timeline* timeline = nullptr;
        eng::Node* buttons[kBoardButtonCount] = {};
        eng::Node* oldColour = nullptr;
        eng::Node* newColour = nullptr;
        eng::Node* area = nullptr;
        eng::Node* brush = nullptr;
        eng::Node* paint = nullptr;
        bool* buttonArmed = nullptr;
        bool* brushArmed = nullptr;
        bool* brushDragging = nullptr;
    };
    const Piece& necklace() const { return pieces_[0]; }
    const Piece& bracelet() const { return pieces_[1]; }
    const Board& ring() const { return boards_[0]; }
    const Board& earrings() const { return boards_[1]; }
    eng::Node* girl(int number) const { return girls_[number - 1]; }
    eng::Node* panelButton(int number) const { return panelButtons_[number - 1]; }
    eng::Node* cloth() const { return cloth_; }
    eng::Timeline* panelTimeline() const { return panelTimeline_; }

  protected:
    void loadParts() override;
    void startIntro() override;
    void onStepTouchBegan(eng::Vec2 point) override;
    void onStepTouchMoved(eng::Vec2 point) override;
    void onStepTouchEnded() override;

  private:
    enum class Jewel { Ring, Earrings };
    Piece& currentPiece() { return pieces_[jewelPass == 2 ? 1 : 0]; }
    Board& board(Jewel jewel) { return boards_[jewel == Jewel::Ring ? 0 : 1]; }

    void loadPiece(Piece& piece, std::string_view name, std::string_view file, int partCount,
                   std::string_view dullStem, std::string_view shiningStem,
                   std::string_view areaStem, bool* done);
    void loadBoard(Jewel jewel, std::string_view name, std::string_view file,
                   std::string_view oldColour, std::string_view newColour, std::string_view area);

    void hammerStep();
    void nozzleStep();
    void clothButtonStep();
    void diamondStep();
    void pickUpCloth();
    void polish(eng::Vec2 point);
    void releaseCloth();

    void brushButtonStep(Jewel jewel);
    void boardDiamondStep(Jewel jewel);
    void pickUpBrush(Jewel jewel);
    void paintWithBrush(Jewel jewel, eng::Vec2 point);
    void releaseBrush(Jewel jewel);

    eng::Node* girls_[kGirlCount] = {};
    eng::Timeline* girlTimelines_[kGirlCount] = {};
    eng::Timeline* panelTimeline_ = nullptr;
    eng::Node* panelButtons_[kPanelButtonCount] = {};
    eng::Node* cloth_ = nullptr;
    Piece pieces_[2];
    Board boards_[2];
};
