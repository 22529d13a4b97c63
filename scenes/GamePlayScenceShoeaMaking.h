#pragma once
// The eighth gameplay scene: two girls watch while the player makes a shoe and then a bag. Each
// is a nine-piece puzzle put together by tapping the glowing piece; then the clean button brings
// a sponge that is rubbed over the object until its dust is gone, the paint button a spray can
// rubbed until the new colour has replaced the old, and the stone button the decoration. After
// the bag the task book ticks. Everything else is the frame (GamePlayScene).

#include <cstdint>
#include <string_view>

#include "scenes/GamePlayScene.h"

namespace eng {
class ParticleSystem;
}

class GamePlayScenceShoeaMaking
    : public GamePlaySceneOf<GamePlayScenceShoeaMaking, GamePlaySceneId::ShoeaMaking> {
  public:
    // The script that plays the scene by itself (see GamePlayScenes.h).
    static std::string_view autoplaySteps();

    static constexpr int kPieceCount = 9;
    static constexpr int kButtonCount = 3;
    static constexpr int kToolCount = 2;
    static constexpr int kGirlCount = 2;
    // Where the sponge (tool 1) and the spray can (tool 2) wait beside the object.
    static constexpr eng::Vec2 kToolHome[kToolCount] = {{410.64f, 260.56f}, {287.13f, 203.76f}};

    // The steps' flags and counters of one object; index N - 1 is piece, button or tool N.
    struct Workpiece {
        bool pieceArmed[kPieceCount] = {};
        bool buttonArmed[kButtonCount] = {};
        bool toolArmed[kToolCount] = {};
        bool toolDragging[kToolCount] = {};
        int32_t rubCount[kToolCount] = {};
    };
    Workpiece shoe;
    Workpiece bag;

    // What the code moves and fades of one object's board.
    struct Board {
        eng::Node* node = nullptr;
        eng::Timeline* timeline = nullptr;
        eng::Node* grid = nullptr;
        eng::Node* pieces[kPieceCount] = {};
        // The worn object, its dust and the repainted object over it.
        eng::Node* target = nullptr;
        eng::Node* dust = nullptr;
        eng::Node* repainted = nullptr;
    };
    const Board& shoeBoard() const { return boards_[0]; }
    const Board& bagBoard() const { return boards_[1]; }
    eng::Node* girl(int number) const { return girls_[number - 1]; }
    eng::Node* button(int number) const { return buttons_[number - 1]; }
    eng::Node* tool(int number) const { return tools_[number - 1]; }
    eng::ParticleSystem* dustParticles() const { return dustParticles_; }

  protected:
    void loadParts() override;
    void startIntro() override;
    void onStepTouchBegan(eng::Vec2 point) override;
    void onStepTouchMoved(eng::Vec2 point) override;
    void onStepTouchEnded() override;

  private:
    enum class Object { Shoe, Bag };
    static constexpr Object kObjects[] = {Object::Shoe, Object::Bag};
    Workpiece& state(Object object) { return object == Object::Shoe ? shoe : bag; }
    Board& board(Object object) { return boards_[object == Object::Shoe ? 0 : 1]; }

    void loadBoard(Object object, std::string_view name, std::string_view file,
                   std::string_view target, std::string_view repainted);
    void armFirstPiece(Object object);
    void tapPiece(eng::Vec2 point);
    void tapButton(eng::Vec2 point);
    void tapTool(eng::Vec2 point);
    void pieceStep(Object object, int number);
    void toolButtonStep(Object object, int number);
    void stoneButtonStep(Object object);
    void pickUpTool(Object object, int number);
    RubDef cleaning(Object object);
    RubDef painting(Object object);
    void rubWithTool(Object object, int number);
    void putToolAway(Object object, int number);
    void releaseTool(Object object, int number);

    eng::Node* girls_[kGirlCount] = {};
    eng::Timeline* girlTimelines_[kGirlCount] = {};
    eng::Node* buttons_[kButtonCount] = {};
    eng::Node* tools_[kToolCount] = {};
    eng::ParticleSystem* dustParticles_ = nullptr;
    Board boards_[2];
};
