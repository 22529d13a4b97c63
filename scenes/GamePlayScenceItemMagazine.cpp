/*
 * Opens the magazine and then runs three independent groups side by side, each with two items, a
 * bag and a girl. Flags indexed by group and item carry the state: an armed item can be picked up,
 * a dragged one follows the finger, and touching its own group's bag places it. Placing the first
 * item arms the second after a pause; placing the second starts the girl's farewell. The groups
 * may finish in any order, and groupLeft() joins them again to end the scene.
 */
#include "scenes/GamePlayScenceItemMagazine.h"

#include <string>

#include "eng/timeline.h"

namespace {

// What differs between the three groups once an item is in the bag.
struct Group {
    // Both sounds play some time after the drop itself: the first as the second item is armed, the
    // other as the bag moves off.
    const char* firstPlacedSound;
    const char* secondPlacedSound;
    // How long the bag takes to cover kBagDrop.
    float bagDropSeconds;
    // An animation on the girl's own timeline, not one of the hand hint files with similar names.
    const char* wave;
};
constexpr Group kGroups[GamePlayScenceItemMagazine::kGroupCount] = {
    {"sounds/dropitem1.mp3", "sounds/dropitem2.mp3", 1.0f, "HandAni2"},
    {"sounds/dropitem3.mp3", "sounds/dropitem1.mp3", 1.0f, "HandAni1"},
    {"sounds/dropitem4.mp3", "sounds/dropitem3.mp3", 0.5f, "HandAni1"},
};
// The group timeline's frame while item 1 or item 2 is held, and the hint that loops otherwise.
constexpr int kHeldFrame[GamePlayScenceItemMagazine::kItemCount] = {30, 70};
constexpr const char* kItemHint[GamePlayScenceItemMagazine::kItemCount] = {"AniThing1",
                                                                           "AniThing2"};
// Played on the bag's timeline, while the hints above play on the group's.
constexpr const char* kDropAnimation[GamePlayScenceItemMagazine::kItemCount] = {"DropThing1",
                                                                                "DropThing2"};
// An offset from wherever the bag stands, so one value serves all three bags.
constexpr eng::Vec2 kBagDrop{0, -300};

}  // namespace

void GamePlayScenceItemMagazine::loadParts() {
    // The curtain loops from the start and nothing changes it later, so its timeline is not kept.
    loadPart("CuritnBg", "itemMagPic.csb")->play("CurtinAni", true);
    magazineTimeline_ = loadPart("ItemBg1", "ItemMagBg1.csb");
    magazineButton_ = part("ItemBg1/magazinebutton");
    loadPart("ItemBg2", "ItemMagBg2.csb");
    // Names in the layout count from 1 and the arrays from 0: group 0 is read from
    // "ItemBg2/DropItemBg1" and uses the bag "ItemBg2/Frame1".
    for (int group = 0; group < kGroupCount; ++group) {
        const std::string groupPath = "ItemBg2/" + numbered("DropItemBg", group + 1);
        groupTimelines_[group] = loadPart(groupPath, numbered("ItemDropGirl", group + 1) + ".csb");
        girls_[group] = part(groupPath + "/girl");
        // The girl has a timeline apart from her group's, so her wave does not replace the group
        // animation that brings her in.
        girlTimelines_[group] =
            runPartTimeline(girls_[group], numbered("Girl", group + 1) + ".csb");
        for (int item = 0; item < kItemCount; ++item) {
            items_[group][item] = part(groupPath + "/" + numbered("item", item + 1));
        }
        const std::string frame = numbered("Frame", group + 1);
        // The bag sits beside the group in the layout, not inside it, and is moved on its own when
        // the girl leaves.
        bags_[group] = part("ItemBg2/" + frame);
        bagTimelines_[group] =
            runPartTimeline(bags_[group], numbered("ItemFrame", group + 1) + ".csb");
        // Each group has its own hint, and this path is the name by which it is shown and hidden
        // later.
        hands_[group] = "ItemBg2/" + numbered("Hand", group + 1);
        loadHandHint(hands_[group], numbered("HandAni", group + 1) + ".csb");
    }
}

void GamePlayScenceItemMagazine::startIntro() {
    playEffect("sounds/ItemMagstart.mp3", false);
    then({{3.0f, [this] {
               magazineArmed = true;
               magazineTimeline_->play("BookAni", true);
           }}});
}

void GamePlayScenceItemMagazine::onStepTouchBegan(eng::Vec2 point) {
    // There is no return here, but the same touch cannot also pick up an item: the items are armed
    // 5.5 seconds after the magazine opens.
    if (magazineArmed && hits(magazineButton_, point)) {
        openMagazineStep();
    }
    // The items are the outer loop, so the first items of all groups are tried before any second
    // item. The return lets one touch pick up one item at most.
    for (int item = 0; item < kItemCount; ++item) {
        for (int group = 0; group < kGroupCount; ++group) {
            if (itemArmed[group][item] && hits(items_[group][item], point)) {
                pickUpItem(group, item);
                return;
            }
        }
    }
}

void GamePlayScenceItemMagazine::openMagazineStep() {
    playEffect("sounds/click-on-book.mp3", false);
    // Leaves the looping "BookAni" and goes on to the opening animation.
    stopAtAndPlay(magazineTimeline_, 30, "MagzineComing", false);
    magazineArmed = false;
    then({{1.0f,
           [this] {
               playEffect("sounds/when-magazine-open.mp3", false);
               explode();
           }},
          {1.0f, [this] { magazineTimeline_->play("MagzineOut", false); }},
          {2.0f,
           [this] {
               playEffect("sounds/zoom-in-screen-come.mp3", false);
               mainTimeline()->play("ItemPackingComing", false);
           }},
          {1.5f, [this] {
               explode();
               for (int group = 0; group < kGroupCount; ++group) {
                   // The first items are armed here, in the same beat that starts their hints; the
                   // second ones wait for firstItemPlaced().
                   itemArmed[group][0] = true;
                   groupTimelines_[group]->play("AniThing1", true);
               }
           }}});
}

void GamePlayScenceItemMagazine::pickUpItem(int group, int item) {
    showHandHint(hands_[group]);
    playEffect("sounds/selection.mp3", false);
    // Ends the looping hint while the item is held, at frame 30 for the first item and 70 for the
    // second. The item stays armed so that it can be tried again after a miss.
    stopAt(groupTimelines_[group], kHeldFrame[item]);
    pickUp(items_[group][item]);
    itemDragging[group][item] = true;
}

void GamePlayScenceItemMagazine::onStepTouchMoved(eng::Vec2 point) {
    for (int group = 0; group < kGroupCount; ++group) {
        for (int item = 0; item < kItemCount; ++item) {
            if (!itemDragging[group][item]) {
                continue;
            }
            dragTo(items_[group][item], point);
            // The item is placed during the move, as soon as it touches its own group's bag,
            // without waiting for the release. The other groups' bags are not tested.
            if (overlaps(items_[group][item], bags_[group])) {
                placeItem(group, item);
            }
        }
    }
}

void GamePlayScenceItemMagazine::placeItem(int group, int item) {
    hideHandHint(hands_[group]);
    items_[group][item]->setVisible(false);
    itemArmed[group][item] = false;
    // Cleared before the finger lifts, so the release does not send a placed item home.
    itemDragging[group][item] = false;
    bagTimelines_[group]->play(kDropAnimation[item], false);
    playEffect("sounds/put-item-on-position.mp3", false);
    if (item == 0) {
        firstItemPlaced(group);
    } else {
        secondItemPlaced(group);
    }
}

void GamePlayScenceItemMagazine::firstItemPlaced(int group) {
    // The pause leaves the drop animation time to play. The group is captured by value, as several
    // groups may have such beats waiting at once.
    then({{2.0f, [this, group] {
               playEffect(kGroups[group].firstPlacedSound, false);
               groupTimelines_[group]->play("AniThing2", true);
               itemArmed[group][1] = true;
           }}});
}

void GamePlayScenceItemMagazine::secondItemPlaced(int group) {
    then({{1.5f,
           [this, group] {
               playEffect(kGroups[group].secondPlacedSound, false);
               explode();
               moveBy(bags_[group], kBagDrop, kGroups[group].bagDropSeconds);
               groupTimelines_[group]->play("GirlComing", false);
           }},
          {1.0f, [this, group] { girlTimelines_[group]->play(kGroups[group].wave, false); }},
          {3.0f,
           [this, group] {
               groupTimelines_[group]->play("GirlOut", false);
               // Set a second before groupLeft() looks, so a group finishing slightly later can
               // already be counted by an earlier group's check.
               groupDone[group] = true;
           }},
          {1.0f, [this] { groupLeft(); }}});
}

// Every group's last beat checks; the first to find all three gone clears group 1's mark, so
// two groups leaving within the same second end the scene once.
void GamePlayScenceItemMagazine::groupLeft() {
    for (bool done : groupDone) {
        if (!done) {
            return;
        }
    }
    explode();
    // Suppose group 1 is long done and groups 2 and 3 set their marks at 10.0 and 10.5 seconds.
    // The check at 11.0 finds all three and ends the scene; the one at 11.5 meets this cleared
    // mark and returns.
    groupDone[0] = false;
    then({{0.1f, [this] { tickStage(false); }}, {4.1f, [this] { levelCompleteStage(); }}});
}

void GamePlayScenceItemMagazine::onStepTouchEnded() {
    for (int group = 0; group < kGroupCount; ++group) {
        for (int item = 0; item < kItemCount; ++item) {
            if (!itemDragging[group][item]) {
                continue;
            }
            itemDragging[group][item] = false;
            hideHandHint(hands_[group]);
            // The hint starts again when the item has landed, so the two do not pull at it
            // together. The item is still armed and can be picked up once more.
            sendHome(items_[group][item], kItemHome[group][item],
                     [this, group, item] { groupTimelines_[group]->play(kItemHint[item], true); });
        }
    }
}

// The magazine as soon as it is armed; each group's first item (Mia's held up on the way, with
// her bag's hint), then each second item as soon as it is armed; the girls come, wave and go.
std::string_view GamePlayScenceItemMagazine::autoplaySteps() {
    // The waits follow the beats: 3.1 for the magazine's 3.0 seconds, 1.5 + 4.1 for the 5.5 until
    // the first items, and 2.1 for the 2.0 before a second item.
    return R"(wait 3.1
shot item-magazine
tapnode magazinebutton
wait 1.5
shot item-magazine-open
wait 4.1
pressnode DropItemBg1/item1
move 520 200
shot item-magazine-drag
movenode Frame1
releasenode Frame1
dragnode DropItemBg2/item1 Frame2 8
dragnode DropItemBg3/item1 Frame3 8
wait 2.1
dragnode DropItemBg1/item2 Frame1 8
dragnode DropItemBg2/item2 Frame2 8
dragnode DropItemBg3/item2 Frame3 8
wait 2.9
shot item-magazine-girls
wait 9.0
)";
}
