/*
 * Runs a packing scene in which a tapped magazine opens the way to three groups, each with two
 * items to drag into its bag. The magazine step arms every group's first item, and placing that
 * arms the group's second, so the groups advance independently and may overlap. A group's second
 * item sets off its own closing beats: the bag drops away, a girl comes, waves and leaves, and the
 * group is marked done. The last beat of each group checks the shared marks, and the check that
 * finds them all set ends the level.
 */
#include "scenes/GamePlayScenceItemMagazine.h"

#include <string>

#include "eng/timeline.h"

namespace {

// The groups' layers share one z-order under the bags (ItemMagBg2.csb); the group whose item is
// carried rises over the others, so the item is not drawn under their items.
constexpr int kGroupZ = 1;
constexpr int kCarryingGroupZ = 2;

// What differs between the three groups once an item is in the bag.
struct Group {
    const char* firstPlacedSound;
    const char* secondPlacedSound;
    // Length of the bag's move only; the beat after it comes one second later whatever the value.
    float bagDropSeconds;
    const char* wave;
};
// Indexed by the zero-based group, so the last row is group 3, whose bag drops in half the time of
// the others.
constexpr Group kGroups[GamePlayScenceItemMagazine::kGroupCount] = {
    {"sounds/dropitem1.mp3", "sounds/dropitem2.mp3", 1.0f, "HandAni2"},
    {"sounds/dropitem3.mp3", "sounds/dropitem1.mp3", 1.0f, "HandAni1"},
    {"sounds/dropitem4.mp3", "sounds/dropitem3.mp3", 0.5f, "HandAni1"},
};
// The group timeline's frame while item 1 or item 2 is held, and the hint that loops otherwise.
constexpr int kHeldFrame[GamePlayScenceItemMagazine::kItemCount] = {30, 70};
constexpr const char* kItemHint[GamePlayScenceItemMagazine::kItemCount] = {"AniThing1",
                                                                           "AniThing2"};
constexpr const char* kDropAnimation[GamePlayScenceItemMagazine::kItemCount] = {"DropThing1",
                                                                                "DropThing2"};
// An offset from where the bag stands, not a position.
constexpr eng::Vec2 kBagDrop{0, -300};

}  // namespace

// Files and nodes are numbered from 1 but the arrays from 0: group 0 loads "ItemBg2/DropItemBg1"
// with "ItemDropGirl1.csb". addSteps comes last because the steps copy the node pointers found
// here.
void GamePlayScenceItemMagazine::loadParts() {
    loadPart("CuritnBg", "itemMagPic.csb")->play("CurtinAni", true);
    magazineTimeline_ = loadPart("ItemBg1", "ItemMagBg1.csb");
    magazineButton_ = part("ItemBg1/magazinebutton");
    loadPart("ItemBg2", "ItemMagBg2.csb");
    for (int group = 0; group < kGroupCount; ++group) {
        const std::string groupPath = "ItemBg2/" + numbered("DropItemBg", group + 1);
        groupTimelines_[group] = loadPart(groupPath, numbered("ItemDropGirl", group + 1) + ".csb");
        girls_[group] = part(groupPath + "/girl");
        // The girl and the bag have timelines apart from their group's, so she can wave and the
        // bag can take an item while the group plays something else.
        girlTimelines_[group] =
            runPartTimeline(girls_[group], numbered("Girl", group + 1) + ".csb");
        for (int item = 0; item < kItemCount; ++item) {
            items_[group][item] = part(groupPath + "/" + numbered("item", item + 1));
        }
        const std::string frame = numbered("Frame", group + 1);
        bags_[group] = part("ItemBg2/" + frame);
        bagTimelines_[group] =
            runPartTimeline(bags_[group], numbered("ItemFrame", group + 1) + ".csb");
        // The steps keep views of these strings, so they must not be changed once addSteps has
        // run.
        hands_[group] = "ItemBg2/" + numbered("Hand", group + 1);
        loadHandHint(hands_[group], numbered("HandAni", group + 1) + ".csb");
    }
    addSteps();
}

void GamePlayScenceItemMagazine::startIntro() {
    playEffect("sounds/ItemMagstart.mp3", false);
    // The magazine can be touched from the moment its hint animation starts looping.
    then({{3.0f, [this] {
               arm("magazine");
               magazineTimeline_->play("BookAni", true);
           }}});
}

// Both arguments count from 0 while the names count from 1: itemStep(1, 0) is "group 2 first
// item".
std::string_view GamePlayScenceItemMagazine::itemStep(int group, int item) {
    static constexpr std::string_view kNames[kGroupCount][kItemCount] = {
        {"group 1 first item", "group 1 second item"},
        {"group 2 first item", "group 2 second item"},
        {"group 3 first item", "group 3 second item"},
    };
    return kNames[group][item];
}

// --- the steps --------------------------------------------------------------------------------

void GamePlayScenceItemMagazine::addSteps() {
    std::vector<Step> steps = {
        {.name = "magazine",
         .target = magazineButton_,
         .work =
             [this] {
                 playEffect("sounds/click-on-book.mp3", false);
                 // Leaves the looping hint at frame 30 and goes straight on to the opening
                 // animation.
                 stopAtAndPlay(magazineTimeline_, 30, "MagzineComing", false);
             },
         .then = {{1.0f,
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
                  {1.5f,
                   [this] {
                       // Comes 1.0 + 1.0 + 2.0 + 1.5 = 5.5 seconds after the tap and starts the
                       // first-item hint in all three groups together.
                       explode();
                       for (eng::Timeline* group : groupTimelines_) {
                           group->play("AniThing1", true);
                       }
                   }}},
         .arms = {itemStep(0, 0), itemStep(1, 0), itemStep(2, 0)}},
    };
    // Every group's first item, then every group's second: a touch takes the first armed one.
    for (int item = 0; item < kItemCount; ++item) {
        // Groups run inside items, giving the list the magazine, three first items, then three
        // second items.
        for (int group = 0; group < kGroupCount; ++group) {
            steps.push_back(itemIntoBag(group, item));
        }
    }
    setSteps(std::move(steps));
}

Step GamePlayScenceItemMagazine::itemIntoBag(int group, int item) {
    // Taken by value into the callbacks below, as they run long after this method has returned.
    eng::Node* carried = items_[group][item];
    const std::string_view hand = hands_[group];
    return {.name = itemStep(group, item),
            .gesture = Gesture::Drag,
            .target = carried,
            .work =
                [this, group, item, carried, hand] {
                    showHandHint(hand);
                    playEffect("sounds/selection.mp3", false);
                    // Ends the group's hint loop, which would otherwise go on playing during the
                    // drag; item 0 holds at frame 30, item 1 at frame 70.
                    stopAt(groupTimelines_[group], kHeldFrame[item]);
                    // The item's parent is the whole group layer, so the layer is raised rather
                    // than the item alone.
                    carried->parent()->setLocalZOrder(kCarryingGroupZ);
                    pickUp(carried);
                },
            .over = bags_[group],
            .done =
                [this, group, item, carried, hand] {
                    // The carried item is hidden and the bag's own drop animation takes over; the
                    // layer goes back down at once, as nothing is left to fly home.
                    hideHandHint(hand);
                    carried->setVisible(false);
                    carried->parent()->setLocalZOrder(kGroupZ);
                    bagTimelines_[group]->play(kDropAnimation[item], false);
                    playEffect("sounds/put-item-on-position.mp3", false);
                },
            .letGo =
                [this, group, item, carried, hand] {
                    // Unlike a drop in the bag, the layer stays raised until the item is home, so
                    // it also passes over the other groups on its way back. Only then does the
                    // hint loop restart.
                    hideHandHint(hand);
                    sendHome(carried, kItemHome[group][item], [this, group, item, carried] {
                        carried->parent()->setLocalZOrder(kGroupZ);
                        groupTimelines_[group]->play(kItemHint[item], true);
                    });
                },
            .then = item == 0 ? firstItemPlaced(group) : secondItemPlaced(group),
            .arms = item == 0 ? std::vector<std::string_view>{itemStep(group, 1)}
                              : std::vector<std::string_view>{}};
}

std::vector<GamePlayScene::Beat> GamePlayScenceItemMagazine::firstItemPlaced(int group) {
    // Waits two seconds for the bag's drop animation before the second item's hint begins.
    return {{2.0f, [this, group] {
                 playEffect(kGroups[group].firstPlacedSound, false);
                 groupTimelines_[group]->play("AniThing2", true);
             }}};
}

std::vector<GamePlayScene::Beat> GamePlayScenceItemMagazine::secondItemPlaced(int group) {
    // The beats add up to 1.5 + 1.0 + 3.0 + 1.0 = 6.5 seconds from the drop to the check in
    // groupLeft.
    return {{1.5f,
             [this, group] {
                 playEffect(kGroups[group].secondPlacedSound, false);
                 explode();
                 moveBy(bags_[group], kBagDrop, kGroups[group].bagDropSeconds);
                 groupTimelines_[group]->play("GirlComing", false);
             }},
            {1.0f, [this, group] { girlTimelines_[group]->play(kGroups[group].wave, false); }},
            {3.0f,
             [this, group] {
                 // The mark is set as she starts to leave, a second before this group's own check,
                 // so another group's check may be the one that finds all three.
                 groupTimelines_[group]->play("GirlOut", false);
                 groupDone_[group] = true;
             }},
            {1.0f, [this] { groupLeft(); }}};
}

// Every group's last beat checks; the first to find all three gone clears group 1's mark, so
// two groups leaving within the same second end the scene once.
void GamePlayScenceItemMagazine::groupLeft() {
    for (bool done : groupDone_) {
        if (!done) {
            return;
        }
    }
    explode();
    // Say group 2 is marked 0.4 seconds after group 1, with group 3 long done: group 1's check
    // ends the scene, and group 2's, 0.4 later, meets the cleared mark and returns.
    groupDone_[0] = false;
    then({{0.1f, [this] { tickStage(false); }}, {4.1f, [this] { levelCompleteStage(); }}});
}

// The magazine, each group's first item, then each second item, each as soon as a player can
// touch it; the girls come, wave and go.
std::string_view GamePlayScenceItemMagazine::autoplaySteps() {
    // The step names must match itemStep exactly. The last picture, 2.9 seconds after the final
    // drop, falls in group 3's wave, which starts at 2.5. Both waits make 11.9 seconds, more than
    // the 6.5 of the group's beats and 4.2 of the ending.
    return R"(await magazine
shot item-magazine
step magazine
wait 1.5
shot item-magazine-open
step group 1 first item
shot item-magazine-drag
step group 2 first item
step group 3 first item
step group 1 second item
step group 2 second item
step group 3 second item
wait 2.9
shot item-magazine-girls
wait 9.0
)";
}
