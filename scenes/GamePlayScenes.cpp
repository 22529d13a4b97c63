/*
 * Keeps the fixed data of the ten gameplay scenes in one compile-time table and gives it out
 * whole, as one scene's settings by id, or as entries for the scene registry. Lookup by id is
 * plain indexing, so ids and row order must agree, and static asserts stop the build when they
 * don't. Two ways of counting meet here: ids and rows start at 0, registry places and nextScene
 * numbers at 1. The table is constant, so reading it needs no set-up; only
 * registerGamePlayScenes() touches the registry.
 */
#include "scenes/GamePlayScenes.h"

#include "scenes/GamePlayScenceClassRoom.h"
#include "scenes/GamePlayScenceFirstClass.h"
#include "scenes/GamePlayScenceHairStyling.h"
#include "scenes/GamePlayScenceItemMagazine.h"
#include "scenes/GamePlayScenceJewelleryMaking.h"
#include "scenes/GamePlayScenceMakeUp.h"
#include "scenes/GamePlayScenceParty.h"
#include "scenes/GamePlayScenceShoeaMaking.h"
#include "scenes/GamePlayScenceSpa.h"
#include "scenes/GamePlayScenceTailorShop.h"
#include "shell/GameSceneRegistry.h"

namespace {

using Ranges = std::array<float, GamePlaySceneSettings::kMaxPupils>;
// One value a pupil, for the rows with pupilCount 3. The array has kMaxPupils places and those
// left out are zeroed, so every value after the third is 0.
constexpr Ranges kThreeGirls{3, 5, 5};
// For the rows with pupilCount 2. The third place is already 0 here, so a row that gains a pupil
// needs other ranges as well as a new count.
constexpr Ranges kTwoGirls{3, 5};
// The layouts scenes place beside their main one (tests/scenes/scene_layouts_test.cpp checks that
// every row names all its scene places).
constexpr std::string_view kTailorShopLayouts[] = {"TailorShop1.csb", "TailorDressUP.csb"};
// Goes into the party's row as otherLayouts; its main layout, PartyScene.csb, is named in the row
// and not here.
constexpr std::string_view kPartyLayouts[] = {"HandAni1.csb", "PartyJucieEating.csb"};

// Designated initializers must follow the members' declaration order, and a member left out takes
// its default: the item magazine names no openBook, the make-up and the party no tickImage. Those
// two also have levelNumber 0; elsewhere it equals the row's place counted from 1. nextScene is
// that place plus one: the spa, row 4 and place 5, leads to 6, the make-up. The party ends the
// chain with 0 and sets no next position. After moving a row, renumber these by hand, since the
// asserts below compare only ids and the row count.
constexpr GamePlaySceneRow kScenes[] = {
    {.id = GamePlaySceneId::ClassRoom,
     .createScene = &GamePlayScenceClassRoom::createScene,
     .autoplaySteps = &GamePlayScenceClassRoom::autoplaySteps,
     .frame = {.className = "GamePlayScenceClassRoom",
               .mainLayout = "ClassRoom.csb",
               .openBook = "OpenBook.csb",
               .tickImage = "TickBook/1.png",
               .levelNumber = 1,
               .nextScene = 2,
               .home = {40, 580},
               .next = {210, 580},
               .soundButton = {130, 580},
               .pupilCount = 3,
               .eyeRanges = kThreeGirls}},
    {.id = GamePlaySceneId::ItemMagazine,
     .createScene = &GamePlayScenceItemMagazine::createScene,
     .autoplaySteps = &GamePlayScenceItemMagazine::autoplaySteps,
     .frame = {.className = "GamePlayScenceItemMagazine",
               .mainLayout = "ItemMagazine.csb",
               .tickImage = "TickBook/2.png",
               .levelNumber = 2,
               .nextScene = 3,
               .home = {30, 580},
               .next = {180, 580},
               .soundButton = {100, 580},
               .pupilCount = 0}},
    {.id = GamePlaySceneId::FirstClass,
     .createScene = &GamePlayScenceFirstClass::createScene,
     .autoplaySteps = &GamePlayScenceFirstClass::autoplaySteps,
     .frame = {.className = "GamePlayScenceFirstClass",
               .mainLayout = "FirstClass.csb",
               .openBook = "OpenBook1.csb",
               .tickImage = "TickBook/3.png",
               .levelNumber = 3,
               .nextScene = 4,
               .home = {60, 580},
               .next = {210, 580},
               .soundButton = {130, 580},
               .pupilCount = 3,
               .eyeRanges = kThreeGirls}},
    {.id = GamePlaySceneId::HairStyling,
     .createScene = &GamePlayScenceHairStyling::createScene,
     .autoplaySteps = &GamePlayScenceHairStyling::autoplaySteps,
     .frame = {.className = "GamePlayScenceHairStyling",
               .mainLayout = "HairStyling.csb",
               .tickImage = "TickBook/4.png",
               .levelNumber = 4,
               .nextScene = 5,
               .home = {60, 580},
               .next = {210, 580},
               .soundButton = {130, 580},
               .pupilCount = 3,
               .eyeRanges = kThreeGirls}},
    {.id = GamePlaySceneId::Spa,
     .createScene = &GamePlayScenceSpa::createScene,
     .autoplaySteps = &GamePlayScenceSpa::autoplaySteps,
     .frame = {.className = "GamePlayScenceSpa",
               .mainLayout = "Spa.csb",
               .openBook = "OpenBook2.csb",
               .tickImage = "TickBook/5.png",
               .levelNumber = 5,
               .nextScene = 6,
               .home = {580, 40},
               .next = {430, 40},
               .soundButton = {40, 510},
               .pupilCount = 3,
               .eyeRanges = kThreeGirls}},
    {.id = GamePlaySceneId::MakeUp,
     .createScene = &GamePlayScenceMakeUp::createScene,
     .autoplaySteps = &GamePlayScenceMakeUp::autoplaySteps,
     .frame = {.className = "GamePlayScenceMakeUp",
               .mainLayout = "MakeUp.csb",
               .levelNumber = 0,
               .nextScene = 7,
               .home = {220, 580},
               .next = {430, 580},
               .soundButton = {290, 580},
               .camera = CameraButton::Shown,
               .cameraAt = {350, 580},
               .pupilCount = 3,
               .eyeRanges = kThreeGirls}},
    {.id = GamePlaySceneId::TailorShop,
     .createScene = &GamePlayScenceTailorShop::createScene,
     .autoplaySteps = &GamePlayScenceTailorShop::autoplaySteps,
     .frame = {.className = "GamePlayScenceTailorShop",
               .mainLayout = "TailorShop.csb",
               .openBook = "OpenBook3.csb",
               .otherLayouts = kTailorShopLayouts,
               .tickImage = "TickBook/7.png",
               .levelNumber = 7,
               .nextScene = 8,
               .home = {40, 60},
               .next = {200, 60},
               .soundButton = {120, 60},
               .camera = CameraButton::Hidden,
               .cameraAt = {175.57f, 543.49f},
               .pupilCount = 2,
               .eyeRanges = kTwoGirls}},
    {.id = GamePlaySceneId::ShoeaMaking,
     .createScene = &GamePlayScenceShoeaMaking::createScene,
     .autoplaySteps = &GamePlayScenceShoeaMaking::autoplaySteps,
     .frame = {.className = "GamePlayScenceShoeaMaking",
               .mainLayout = "ShoesMaking.csb",
               .tickImage = "TickBook/8.png",
               .levelNumber = 8,
               .nextScene = 9,
               .home = {60, 580},
               .next = {210, 580},
               .soundButton = {130, 580},
               .pupilCount = 2,
               .eyeRanges = kTwoGirls}},
    {.id = GamePlaySceneId::JewelleryMaking,
     .createScene = &GamePlayScenceJewelleryMaking::createScene,
     .autoplaySteps = &GamePlayScenceJewelleryMaking::autoplaySteps,
     .frame = {.className = "GamePlayScenceJewelleryMaking",
               .mainLayout = "JewalryMaking.csb",
               .openBook = "OpenBook4.csb",
               .tickImage = "TickBook/9.png",
               .levelNumber = 9,
               .nextScene = 10,
               .home = {60, 580},
               .next = {210, 580},
               .soundButton = {130, 580},
               .pupilCount = 2,
               .eyeRanges = kTwoGirls}},
    {.id = GamePlaySceneId::Party,
     .createScene = &GamePlayScenceParty::createScene,
     .autoplaySteps = &GamePlayScenceParty::autoplaySteps,
     .frame = {.className = "GamePlayScenceParty",
               .mainLayout = "PartyScene.csb",
               .otherLayouts = kPartyLayouts,
               .levelNumber = 0,
               .nextScene = 0,
               .home = {60, 580},
               .soundButton = {110, 60},
               .camera = CameraButton::Hidden,
               .cameraAt = {180, 580},
               .pupilCount = 6,
               .eyeRanges = {3, 5, 5, 3, 5, 5},
               .mainLayoutZ = 1}},
};

// Compares each row's id with its index during compilation. With the spa and the make-up swapped,
// index 4 would hold id 5 and the result would be false.
constexpr bool rowsFollowTheIds() {
    for (unsigned place = 0; place < std::size(kScenes); ++place) {
        if (static_cast<unsigned>(kScenes[place].id) != place) {
            return false;
        }
    }
    return true;
}
// gamePlaySceneSettings() doesn't search, so a row out of order would hand one scene another
// scene's settings.
static_assert(rowsFollowTheIds(), "row N of the scene table is the scene whose id is N");
// A scene added to the table but not to kSceneCount, or the other way round, stops the build here.
static_assert(std::size(kScenes) == GameSceneRegistry::kSceneCount);

}  // namespace

// The span views the table itself, which has static storage: nothing is copied and it stays valid
// for the whole run.
std::span<const GamePlaySceneRow> gamePlayScenes() {
    return kScenes;
}

// The reference points into the table and stays valid for the whole run. `scene` must be an id
// that has a row, 0 to 9, because the index isn't checked.
const GamePlaySceneSettings& gamePlaySceneSettings(GamePlaySceneId scene) {
    return kScenes[static_cast<int>(scene)].frame;
}

// Hands over each factory's address without calling it, so no scene is created here.
void registerGamePlayScenes() {
    for (unsigned place = 0; place < std::size(kScenes); ++place) {
        const GamePlaySceneSettings& frame = kScenes[place].frame;
        // The classroom at index 0 goes in as place 1 and the party at index 9 as place 10, the
        // same count nextScene uses. Without the + 1, the classroom's nextScene of 2 would mean
        // the first class instead of the item magazine.
        GameSceneRegistry::add({place + 1, frame.className, frame.layouts()},
                               kScenes[place].createScene);
    }
}
