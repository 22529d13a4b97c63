#pragma once
// The ninth gameplay scene: two girls watch while the player makes four pieces of jewellery. The
// necklace and then the bracelet are made on one tool panel: hammer, nozzle, a polishing cloth
// rubbed over the piece's parts until each shines, and a diamond. The ring and then the earrings
// each have a board with a brush, rubbed over the piece until the new colour has replaced the
// old, and a diamond. After the earrings the task book ticks. Everything else is the frame
// (GamePlayScene).
//
// The steps, in order: "necklace hammer", "necklace nozzle", "necklace cloth button",
// "necklace cloth", "necklace diamond", the bracelet's the same, then "ring brush button",
// "ring brush", "ring diamond" and the earrings' the same.

#include <string_view>
#include <vector>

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

    // A piece made on the panel: its parts' dull and shining layers and the areas rubbed.
    struct Piece {
        eng::Node* node = nullptr;
        eng::Timeline* timeline = nullptr;
        int partCount = 0;
        eng::Node* dull[kMaxParts] = {};
        eng::Node* shining[kMaxParts] = {};
        eng::Node* area[kMaxParts] = {};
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

  private:
    // The panel's pieces: 0 the necklace, 1 the bracelet.
    static constexpr int kNecklace = 0;
    static constexpr int kBracelet = 1;
    enum class Jewel { Ring, Earrings };
    Board& board(Jewel jewel) { return boards_[jewel == Jewel::Ring ? 0 : 1]; }

    void loadPiece(Piece& piece, std::string_view name, std::string_view file, int partCount,
                   std::string_view dullStem, std::string_view shiningStem,
                   std::string_view areaStem);
    void loadBoard(Jewel jewel, std::string_view name, std::string_view file,
                   std::string_view oldColour, std::string_view newColour, std::string_view area);

    void addSteps();
    void addPanelSteps(int piece, std::vector<Step>& steps);
    Step hammerStep(int piece);
    Step nozzleStep(int piece);
    Step clothButtonStep(int piece);
    Step clothStep(int piece);
    Step diamondStep(int piece);
    std::vector<Beat> necklaceDoneBeats();
    std::vector<Beat> braceletDoneBeats();
    void pickUpCloth();
    bool polish(int piece, int& moves);
    void putClothAway();
    void releaseCloth();

    void addBoardSteps(Jewel jewel, std::vector<Step>& steps);
    Step brushStep(Jewel jewel);
    std::vector<Beat> boardDoneBeats(Jewel jewel);
    void pickUpBrush(Jewel jewel);
    bool paint(Jewel jewel, int& moves);
    void putBrushAway(Jewel jewel);
    void releaseBrush(Jewel jewel);

    eng::Node* girls_[kGirlCount] = {};
    eng::Timeline* girlTimelines_[kGirlCount] = {};
    eng::Timeline* panelTimeline_ = nullptr;
    eng::Node* panelButtons_[kPanelButtonCount] = {};
    eng::Node* cloth_ = nullptr;
    Piece pieces_[2];
    Board boards_[2];
    // A part of a piece stays done once it shines.
    bool partDone_[2][kMaxParts] = {};
};
