#pragma once
// The eighth gameplay scene: two girls watch while the player makes a shoe and then a bag. Each
// is a nine-piece puzzle put together by tapping the glowing piece; then the clean button brings
// a sponge that is rubbed over the object until its dust is gone, the paint button a spray can
// rubbed until the new colour has replaced the old, and the stone button the decoration. After
// the bag the task book ticks. Everything else is the frame (GamePlayScene).

#include <span>
#include <string_view>
#include <vector>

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

    // The steps of the shoe and then of the bag, in order: "shoe piece 1" ... "shoe piece 9",
    // "shoe clean", "shoe sponge", "shoe paint", "shoe spray", "shoe stone", and "bag ..." the
    // same.
    static constexpr std::string_view kShoeSteps[] = {
        "shoe piece 1", "shoe piece 2", "shoe piece 3", "shoe piece 4", "shoe piece 5",
        "shoe piece 6", "shoe piece 7", "shoe piece 8", "shoe piece 9", "shoe clean",
        "shoe sponge",  "shoe paint",   "shoe spray",   "shoe stone"};
    static constexpr std::string_view kBagSteps[] = {
        "bag piece 1", "bag piece 2", "bag piece 3", "bag piece 4", "bag piece 5",
        "bag piece 6", "bag piece 7", "bag piece 8", "bag piece 9", "bag clean",
        "bag sponge",  "bag paint",   "bag spray",   "bag stone"};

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

  private:
    enum class Object { Shoe, Bag };
    Board& board(Object object) { return boards_[object == Object::Shoe ? 0 : 1]; }
    // The object's step names: pieces 1 to 9, then the buttons and tools in the order they
    // come.
    static std::span<const std::string_view> objectSteps(Object object);
    static std::string_view pieceName(Object object, int number);
    static std::string_view buttonName(Object object, int number);
    static std::string_view toolName(Object object, int number);

    void loadBoard(Object object, std::string_view name, std::string_view file,
                   std::string_view target, std::string_view repainted);
    void addSteps();
    void addPieceSteps(Object object, std::vector<Step>& steps);
    std::vector<Beat> puzzleDoneBeats(Object object);
    Step toolButtonStep(Object object, int number);
    Step toolStep(Object object, int number);
    Step stoneStep(Object object);
    std::vector<Beat> stoneBeats(Object object);
    void pickUpTool(int number);
    RubDef cleaning(Object object);
    RubDef painting(Object object);
    void putToolAway(int number);
    void releaseTool(int number);

    eng::Node* girls_[kGirlCount] = {};
    eng::Timeline* girlTimelines_[kGirlCount] = {};
    eng::Node* buttons_[kButtonCount] = {};
    eng::Node* tools_[kToolCount] = {};
    eng::ParticleSystem* dustParticles_ = nullptr;
    Board boards_[2];
};
