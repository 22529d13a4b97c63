#pragma once
// A scene's script as one table of steps, in the order a player meets them. Each row says what
// the player touches (its target), the gesture, the work it does, the beats that follow and the
// step those beats arm at their end:
//
//   {.name = "board", .target = workingItems_[0], .sound = kSelection,
//    .work = [this] { boardTimeline_->play("BgComing", false); },
//    .then = {{1.0f, [this] { boardTimeline_->play("ThingComing", false); }}, ...},
//    .arms = {"chalk"}}
//
// A tap on an armed step's target disarms it, plays its sound, does its work and runs its beats.
// A drag's or a rub's tap picks its target up (the work) and the finger carries it. A drag is
// done on the move that brings it over `over`; a rub counts one move of `rubbing` on every move
// over `over` and is done when the rub is. Done, the step is disarmed, its `done` runs and then
// its beats. Let go before that, `letGo` runs and the step stays armed with the moves counted so
// far. Only armed steps answer a tap, the first armed one hit in table order, and only one.
// A step that arms itself stays armed through its taps (free play: a category of a grid).
//
// What a step's state is (armed, carried, moves) is the scene's own; the frame answers for it
// with GamePlayScene::step(name), the one query the tests and the self-playing demo use.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "eng/math.h"
#include "scenes/Rubbing.h"

namespace eng {
class Node;
}

enum class Gesture { Tap, Drag, Rub };

// One beat of a timed chain: wait `seconds`, then run `action` (GamePlayScene::then).
struct SceneBeat {
    float seconds;
    std::function<void()> action;
};

struct Step {
    std::string_view name{};
    Gesture gesture = Gesture::Tap;
    eng::Node* target = nullptr;
    // In place of `target`, for a target made after the table (the camera button the frame adds
    // after the parts) or one that changes (the picture in a grid slot of the category open).
    std::function<eng::Node*()> findTarget{};
    // In place of the target's box, for what is hit in another node's coordinates (the item
    // grid's items and page buttons, the shoe making's puzzle pieces: GamePlayScene::hitInside)
    // or only while something else holds.
    std::function<bool(eng::Vec2 point)> hit{};
    // Played as the tap lands, before the work; none when empty.
    std::string_view sound{};
    std::function<void()> work{};
    // In place of `work`, for a step whose work depends on where the tap landed (the grid's item
    // under it).
    std::function<void(eng::Vec2 point)> workAt{};
    // The touch is left to what lies below, as the item grid's buttons leave theirs.
    bool passesTouch = false;
    // Armed as soon as the table is set (the item grid's page buttons answer all along).
    bool armedFromStart = false;
    // A drag's and a rub's: what the carried target must meet, the rub (a rub's only), what the
    // target over it or not shows (before the move counts), the end and a let-go before it.
    eng::Node* over = nullptr;
    // A rub of several spots on one counter (the first class's sponge): the spots after `over`,
    // which a player rubs in turn.
    std::vector<eng::Node*> alsoOver{};
    std::optional<RubDef> rubbing{};
    // A rub of more than one layer or with a count of its own (the jewellery's polishing cloth):
    // each move of the carried target runs it in place of `rubbing` and `whileCarried`, true when
    // the rub is done. `over` (and `alsoOver`) is still where a player rubs.
    std::function<bool(int& moves)> rubMove{};
    std::function<void(bool isOver)> whileCarried{};
    std::function<void()> done{};
    std::function<void()> letGo{};
    std::vector<SceneBeat> then{};
    // Armed when the last of `then` has run (at once without beats).
    std::vector<std::string_view> arms{};
};

// What GamePlayScene::step(name) answers.
struct StepState {
    // False for a name the scene has no step of.
    bool known = false;
    bool armed = false;
    // A drag or a rub whose target the finger carries.
    bool carried = false;
    // A rub's counted moves so far.
    int moves = 0;
    Gesture gesture = Gesture::Tap;
    // Where a player touches it now.
    eng::Node* target = nullptr;
    // Where a drag or a rub is carried: a drag's one, a rub's spots in the order a player rubs
    // them; empty for a tap.
    std::vector<eng::Node*> over;
};

// The table and its state, kept by the frame.
class Steps {
  public:
    struct Row {
        Step step;
        bool armed = false;
        bool carried = false;
        int moves = 0;
    };

    void set(std::vector<Step> steps);
    // Null, with a log line, for a name the table lacks.
    Row* find(std::string_view name);
    StepState state(std::string_view name) const;
    std::vector<Row>& rows() { return rows_; }
    const std::vector<Row>& rows() const { return rows_; }

  private:
    std::vector<Row> rows_;
};
