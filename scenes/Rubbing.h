#pragma once
// Rubbing: a finger moving over a target fades it out (removing) or in (applying), one step of
// opacity a counted move. One counted move changes the target's opacity by 1 (and the nodes that
// go with it); the sound plays at every 40th counted move. A rub is done at opacity 20 or less
// when removing, 240 or more when applying: the move that finds it there counts nothing and
// changes nothing, so a target already at its limit is done on the first move.
//
//   RubDef comb(hairfull1, Rub::Remove, "sounds/comb-sound.mp3");
//   comb.alongside = {hairfull2, hairfull3};
//   comb.appearing = {hairfull4};

#include <functional>
#include <string_view>
#include <vector>

namespace eng {
class Node;
}

inline constexpr int kRubSoundEvery = 40;
inline constexpr int kRubRemovedOpacity = 20;
inline constexpr int kRubAppliedOpacity = 240;

enum class Rub { Remove, Apply };

struct RubDef {
    RubDef(eng::Node* target, Rub direction, std::string_view sound)
        : target(target), direction(direction), sound(sound) {}
    eng::Node* target;
    Rub direction;
    std::string_view sound;
    // Change with the target, the same way (the other old-hair nodes).
    std::vector<eng::Node*> alongside;
    // Change the other way: the new layer that comes in as the old one goes.
    std::vector<eng::Node*> appearing;
    // With every sound: restart an emitter, show a paint drop.
    std::function<void()> onSound;
    // Done on the counted move that reaches the limit rather than on the move after it (the
    // hair styling's and the spa's rubs).
    bool doneOnReaching = false;
};

// One move of the rub, counted in `moveCount` (several spots may share one counter);
// `playSound` is handed the rub's sound when it is due. True when the rub is done.
bool rubMove(const RubDef& rubbing, int& moveCount,
             const std::function<void(std::string_view)>& playSound);

// The end of a rub: the target and what goes with it at 0, what appears at 255 (the other way
// round when applying).
void settleRub(const RubDef& rubbing);
