/*
 * Runs a make-up stage for free play, with three girls who take turns on it. The kCategories table
 * ties each category button to a girl and to a sprite on her skeleton; loadParts() resolves it
 * into nodes, and an item chosen in itemGrid reaches applyItem(), which puts its picture on that
 * sprite and arms the camera. The girls' buttons change the stage through bringGirlOnStage(),
 * which tells from the steps' armed state who is standing there.
 */
#include "scenes/GamePlayScenceMakeUp.h"

#include <optional>
#include <utility>
#include <vector>

#include "eng/sprite.h"
#include "eng/timeline.h"

namespace {

constexpr int kPanelOutFrame = 140;
constexpr std::string_view kGirlSteps[GamePlayScenceMakeUp::kGirlCount] = {"girl 1", "girl 2",
                                                                           "girl 3"};
constexpr std::string_view kCategorySteps[GamePlayScenceMakeUp::kCategoryCount] = {
    "category 1", "category 2", "category 3", "category 4", "category 5",
    "category 6", "category 7", "category 8", "category 9"};

// What choosing an item of a category does: the node of the girl's skeleton it paints, its
// sound, and the scale and position the painted node takes.
struct Category {
    // Counts from 1, as the layout's names do, while the arrays of girls count from 0.
    int girl;
    const char* target;
    const char* sound;
    // Without a value the sprite keeps the scale it has.
    std::optional<float> scale;
    eng::Vec2 position;
};

// Row n - 1 belongs to category n, so the order must match kCategorySteps and the button numbers.
// Category 6, for example, is row 5: girl 2, the button "ButtonBg2/makebtn6" and the sprite at
// "Girl2/Girl1/Main/faceBone/lenBone/len".
constexpr Category kCategories[GamePlayScenceMakeUp::kCategoryCount] = {
    {1, "Main/faceBone/MakeUpItem1", "sounds/Make1.mp3", 2.0f, {83.7f, 8.16f}},
    {1, "Main/faceBone/lip1", "sounds/Make2.mp3", 2.0f, {7.95f, 4.19f}},
    {1, "Main/faceBone/MakeUpItem2", "sounds/Make3.mp3", 1.91f, {24.54f, 11.23f}},
    {2, "Main/faceBone/MakeUpItem1", "sounds/Make3.mp3", 1.84f, {30.26f, 2.04f}},
    {2, "Main/DressDownBone2/MakeUpItem2", "sounds/Make2.mp3", std::nullopt, {294.41f, -29.34f}},
    {2, "Main/faceBone/lenBone/len", "sounds/Make1.mp3", 2.04f, {49.88f, 122.85f}},
    {3, "Main/BodyBone/faceBone/lip1", "sounds/Make2.mp3", 1.66f, {47.27f, 4.14f}},
    {3, "Main/BodyBone/faceBone/lenBone/len", "sounds/Make1.mp3", 1.77f, {-49.82f, 118.82f}},
    {3, "Main/BodyBone/DressDownBone2/Neckle", "sounds/Make3.mp3", std::nullopt, {255.1f, -28.54f}},
};

}  // namespace

void GamePlayScenceMakeUp::loadParts() {
    curtainTimeline_ = loadPart("Curtin", "MakeUpCuring.csb");
    curtainTimeline_->play("CuringAni", true);
    for (int number = 1; number <= kGirlCount; ++number) {
        const int index = number - 1;
        girls_[index] = part(numbered("Girl", number));
        // Each girl has two timelines: this one on the outer node moves her on and off the stage,
        // and the body timeline set up below animates the skeleton inside it.
        stageTimelines_[index] =
            runPartTimeline(girls_[index], numbered("MakeUpGirl", number) + ".csb");
    }
    itemGrid.build({.grid = part("grid"),
                    .folderStem = "MakeUp/AppledItem",
                    .categories = kCategoryCount,
                    .slots = {{{50.82f, 404.71f}, {50.82f, 292.99f}, {50.82f, 186.05f}}}},
                   *this);
    for (int number = 1; number <= kGirlCount; ++number) {
        const int index = number - 1;
        // The skeleton is called "Girl1" inside every girl's node; only the outer name carries her
        // number.
        skeletons_[index] = part(numbered("Girl", number) + "/Girl1");
        bodyTimelines_[index] =
            runPartTimeline(skeletons_[index], numbered("Girl", number) + ".csb");
        panels_[index] = part(numbered("ButtonBg", number));
        panelTimelines_[index] =
            runPartTimeline(panels_[index], numbered("MakeUpButtonGirl", number) + ".csb");
        girlButtons_[index] = part(numbered("GirlBtn", number));
    }
    addPupil(skeletons_[0], "Main/faceBone/lenBone/len");
    addPupil(skeletons_[1], "Main/faceBone/lenBone/len");
    // The third girl's face lies one level deeper, under BodyBone, as it does in her rows of
    // kCategories.
    addPupil(skeletons_[2], "Main/BodyBone/faceBone/lenBone/len");
    for (int category = 1; category <= kCategoryCount; ++category) {
        const Category& row = kCategories[category - 1];
        categoryButtons_[category - 1] =
            part(numbered("ButtonBg", row.girl) + "/" + numbered("makebtn", category));
        targets_[category - 1] = spritePart(numbered("Girl", row.girl) + "/Girl1/" + row.target);
    }
    // Comes last because the steps take the girl and category buttons found above.
    addSteps();
}

void GamePlayScenceMakeUp::startIntro() {
    playEffect("sounds/MakeUpstart.mp3", false);
    startIdleLoop(1);
    startIdleLoop(2);
    then({{3.0f,
           [this] {
               playEffect("sounds/door-3-open.mp3", false);
               stageTimelines_[0]->play("doorOpen", false);
           }},
          {3.0f,
           [this] {
               mainTimeline()->play("ButtonComing", false);
               panelTimelines_[0]->play("BUttonComing", false);
           }},
          {2.0f, [this] {
               panelTimelines_[0]->play("ButtonAni", true);
               for (std::string_view category : kCategorySteps) {
                   arm(category);
               }
               startIdleLoop(0);
               // Girl 1's step is left unarmed because she already has the stage;
               // bringGirlOnStage() relies on that to find who must leave. The camera is not armed
               // either, until applyItem() has changed a look.
               arm(kGirlSteps[1]);
               arm(kGirlSteps[2]);
           }}});
}

// Takes an index from 0. The loop uses the body timeline, so a girl can breathe while her stage
// timeline moves her.
void GamePlayScenceMakeUp::startIdleLoop(int girlIndex) {
    runIdleLoop(skeletons_[girlIndex], bodyTimelines_[girlIndex], 1.0f,
                {{0.5f, "BreathAni"}, {2.3f, ""}});
}

// Free play: the camera once the look has changed, the girls not on the stage, every category
// (its grid then open for an item) and the page buttons all along, each as often as the player
// likes.
void GamePlayScenceMakeUp::addSteps() {
    std::vector<Step> steps = {photoStep([this] { forwardButtonTapped(); })};
    for (int index = 0; index < kGirlCount; ++index) {
        steps.push_back({.name = kGirlSteps[index],
                         .target = girlButtons_[index],
                         .sound = "sounds/selection.mp3",
                         .work = [this, index] { bringGirlOnStage(index); },
                         .then = {{2.0f, [this] {
                                       // The selected girl is read when the beat runs, two seconds
                                       // after the tap, so if another girl has been chosen
                                       // meanwhile it is her panel that starts its loop.
                                       panelTimelines_[selectedGirl_]->play("ButtonAni", true);
                                   }}}});
    }
    std::vector<Step> grid =
        itemGrid.steps({.categorySteps = kCategorySteps,
                        .buttons = categoryButtons_,
                        .openSound = "Makeselection.mp3",
                        .choose = [this](const ItemGrid::Item& item) { applyItem(item); }});
    steps.insert(steps.end(), grid.begin(), grid.end());
    setSteps(std::move(steps));
}

// The girl who had the stage leaves it with her panel, and her button is armed again.
void GamePlayScenceMakeUp::bringGirlOnStage(int girlIndex) {
    selectedGirl_ = girlIndex;
    for (int index = 0; index < kGirlCount; ++index) {
        // An unarmed step marks the girl on the stage. After the intro girl 1 is unarmed and girls
        // 2 and 3 are armed, so a tap on girl 2 sends out girl 1 and arms her button again, while
        // girl 3 is passed over. The tapped girl is left out of the test whatever her state.
        if (index != girlIndex && !step(kGirlSteps[index]).armed) {
            stopAtAndPlay(panelTimelines_[index], kPanelOutFrame, "ButtonOut", false);
            stageTimelines_[index]->play("GirlOut", false);
            arm(kGirlSteps[index]);
        }
    }
    panelTimelines_[girlIndex]->play("BUttonComing", false);
    stageTimelines_[girlIndex]->play("GirlComing", false);
}

void GamePlayScenceMakeUp::applyItem(const ItemGrid::Item& item) {
    // Armed again with every item, so that a photo can follow each change of the look.
    arm(kPhotoStep);
    explode();
    // The item's category counts from 0 and picks the same row in kCategories and in targets_.
    const Category& row = kCategories[item.category];
    playEffect(row.sound, false);
    eng::Sprite* painted = targets_[item.category];
    painted->setVisible(true);
    changeTexture(painted, item.picture);
    if (row.scale) {
        painted->setScale(*row.scale);
    }
    painted->setPosition(row.position);
}

void GamePlayScenceMakeUp::forwardButtonTapped() {
    // Collects the 3 girl buttons and the 9 category buttons, 12 nodes, for the photo to be taken
    // without them.
    std::vector<eng::Node*> hidden(std::begin(girlButtons_), std::end(girlButtons_));
    hidden.insert(hidden.end(), std::begin(categoryButtons_), std::end(categoryButtons_));
    capturePhoto(std::move(hidden), {grid()});
}

// Girl 1's lipstick and eyeshadow, a photo, girl 2 with lenses from the second page, a photo,
// then next.
std::string_view GamePlayScenceMakeUp::autoplaySteps() {
    // Category 2 is armed in the last beat of the intro, so waiting for it skips the whole
    // opening. Category 6 is on girl 2's panel, so she has to be brought on stage before it is
    // touched.
    return R"(await category 2
shot makeup
step category 2
shot makeup-grid
step slot 1
step category 1
step slot 2
wait 1.5
shot makeup-girl1
step camera
step girl 2
step category 6
step page forward
step slot 3
wait 1.5
shot makeup-girl2
step camera
wait 0.5
tapnode next
wait 0.6
)";
}
