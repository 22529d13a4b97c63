/*
 * Plays two visits to a tailor's shop with one set of functions, the differences being held in
 * tables indexed by shop, 0 or 1. loadParts fills a Shop record from each layout, loads the
 * dress-up panel both visits share, and then builds the steps. In a visit customerArrives arms the
 * first dress, and the steps lead on through the second dress, the pedal and the measuring to the
 * panel, where chosen items fly onto the dresses. The cross ends the visit: the first one swaps
 * the layouts and calls customerArrives again, the second completes the level.
 */
#include "scenes/GamePlayScenceTailorShop.h"

#include <optional>
#include <vector>

#include "eng/sprite.h"
#include "eng/timeline.h"

namespace {

constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kDressChosen = "sounds/when-select-dress.mp3";
// Places for the hand hint. A step that is tapped hides the hand and passes the place of the next
// step; the later showHandHint call gives just the hint's name.
constexpr eng::Vec2 kHandAtDress3{440, 539};
constexpr eng::Vec2 kHandAtPedal{472, 348};
constexpr eng::Vec2 kHandAtModel{342, 619};
constexpr eng::Vec2 kFlightStart{480, 320};
constexpr int kFlightZ = 5;
// The shop timeline is stopped at this frame when the sewing ends, which breaks off the looping
// pedal animation.
constexpr int kMachineRestFrame = 340;

// How the second shop's visit differs from the first's.
struct ShopScript {
    // True for the first shop, whose two dress steps then use kSelection as their sound.
    bool dressesSoundSelection;
    // Seconds the customer's lips move in the talks after dress 2 and dress 3, before the pop-up
    // is stopped and sent out.
    float dress2Talk;
    float dress3Talk;
    // The first shop shows the cloth on the machine; the second changes its fabric.
    bool clothChanges;
    // The same for the second pop-up, which talks between the sewing and the measuring.
    float tailorTalk;
    // Animations of the shared panel: its entrance, then the loop that runs while the player
    // dresses the stand.
    const char* panelComing;
    const char* panelLoop;
    // Counted from 0. The visit arms three categories from here on: 0 gives "category 1" to
    // "category 3", 3 gives "category 4" to "category 6".
    int firstCategory;
    // The panel's loop is stopped at this frame before panelOut plays, so the two values belong
    // together.
    int panelOutFrame;
    const char* panelOut;
};

// Beats and step actions hold references to these rows long after the functions that made them
// have returned. That works because the table has static storage; a local copy of a row would not
// do.
constexpr ShopScript kShops[GamePlayScenceTailorShop::kShopCount] = {
    {true, 2.1f, 3.0f, false, 3.0f, "ButtomComing", "ButtonAni", 0, 110, "ButtonOut"},
    {false, 2.0f, 2.0f, true, 2.0f, "ButtomComingAgain", "ButtonAni1", 3, 340, "ButtonOut1"},
};

// A shop's steps, in the order the customer asks for them.
struct ShopSteps {
    std::string_view dress2;
    std::string_view dress3;
    std::string_view pedal;
    std::string_view measure;
    std::string_view cross;
};

// These names link the steps: each one is armed by name from the step before it or from
// customerArrives, and the autoplay script uses them too. They differ between the shops because
// both sets are registered together.
constexpr ShopSteps kShopSteps[GamePlayScenceTailorShop::kShopCount] = {
    {"dress 2", "dress 3", "pedal", "measure", "cross"},
    {"second dress 2", "second dress 3", "second pedal", "second measure", "second cross"},
};

constexpr std::string_view kCategorySteps[GamePlayScenceTailorShop::kCategoryCount] = {
    "category 1", "category 2", "category 3", "category 4", "category 5", "category 6"};

}  // namespace

// The order matters. The pupils need the idle girls that loadShop finds, and addSteps copies node
// pointers from both shops and the panel, so it comes last. The second layout is loaded now but
// stays hidden until the first cross.
void GamePlayScenceTailorShop::loadParts() {
    loadShop(0, mainLayout(), mainTimeline(), "Girl3.csb", "TailorPop");
    const LayoutRoot second = addLayout("TailorShop1.csb", kLayoutCentre, {0.5f, 0.5f}, 1);
    second.node->setVisible(false);
    loadShop(1, second.node, second.timeline, "Girl1.csb", "TailorPopUp");
    addPupil(shops_[1].idleGirl, "Main/faceBone/lenBone/len");
    addPupil(shops_[0].idleGirl, "Main/BodyBone/faceBone/lenBone/len");
    loadPanel();
    addSteps();
}

// Both layouts use the same node names, so one function can read either. What differs comes in as
// arguments: the root, its timeline, the idle girl's file and the stem of the pop-up files.
void GamePlayScenceTailorShop::loadShop(int index, eng::Node* root, eng::Timeline* timeline,
                                        const char* idleGirlFile, const char* popUpStem) {
    Shop& shop = shops_[index];
    shop.root = root;
    shop.timeline = timeline;
    eng::Node* hand = part(root, "HandPointer");
    // Both nodes are called "HandPointer", so the hints are registered under numbered names, 1 for
    // shop 0 and 2 for shop 1, to keep them apart.
    shop.hand = numbered("HandPointer", index + 1);
    addHandHint(shop.hand, hand, runPartTimeline(hand, "HandAni1.csb"));
    // The node is "Girl3" in both layouts, even though the second shop runs Girl1.csb on it.
    shop.idleGirl = part(root, "Girl3");
    shop.idleGirlTimeline = runPartTimeline(shop.idleGirl, idleGirlFile);
    shop.measuringGirl = part(root, "MesaurGirl");
    shop.measuringTimeline = runPartTimeline(shop.measuringGirl, "TailorMeasurGitl.csb");
    shop.pedal = part(root, "machinePadle");
    shop.tailorGirl1 = part(root, numbered("TailorGirl", 1));
    shop.tailorGirl1Timeline =
        runPartTimeline(shop.tailorGirl1, numbered("TailorGirl", 1) + ".csb");
    shop.tailorGirl1Timeline->play("EyeClose", true);
    shop.tailorGirl2Timeline =
        loadPart(root, numbered("TailorGirl", 2), numbered("TailorGirl", 2) + ".csb");
    shop.popUp1 = loadPart(root, numbered("GirlPop", 1), numbered(popUpStem, 1) + ".csb");
    shop.popUp2 = loadPart(root, numbered("GirlPop", 2), numbered(popUpStem, 2) + ".csb");
    // Main and the machine's cloth are separate branches under tailorGirl1, so hiding Main during
    // the measuring leaves the cloth as it is.
    shop.tailorMain = part(shop.tailorGirl1, "Main");
    shop.cloth = spritePart(shop.tailorGirl1, "MachineBone/clothBone/cloth");
    // The first shop starts without cloth on the machine and shows it after the third dress. In
    // the second it is there from the start and changes its picture at that point.
    if (index == 0) {
        shop.cloth->setVisible(false);
    }
    shop.dress2 = part(root, numbered("dress", 2));
    shop.dress3 = part(root, numbered("dress", 3));
}

void GamePlayScenceTailorShop::loadPanel() {
    const LayoutRoot panel = addLayout("TailorDressUP.csb", {0, 0}, {0, 0}, 2);
    panel_ = panel.node;
    panelTimeline_ = panel.timeline;
    // The grid shows three slots in one column, at x 70.82. It has to be built before addSteps
    // asks it for its steps.
    itemGrid.build({.grid = part(panel_, "grid"),
                    .folderStem = "TailorDressUp/AppledItem",
                    .categories = kCategoryCount,
                    .slots = {{{70.82f, 404.71f}, {70.82f, 292.99f}, {70.82f, 186.05f}}}},
                   *this);
    cross_ = part(panel_, "CrossButton");
    for (int number = 1; number <= kCategoryCount; ++number) {
        categoryButtons_[number - 1] = part(panel_, numbered("btn", number));
        // Dresses 1 to 3 hang on one stand and 4 to 6 on the other, matching the three categories
        // of each shop. Number 4, for example, is "stand1/Dress4" and is stored at index 3.
        const std::string stand = number <= 3 ? "stand/" : "stand1/";
        dresses_[number - 1] = spritePart(panel_, stand + numbered("Dress", number));
    }
}

// The first customer arrives after 3 + 8 = 11 s. The idle loops start for both shops at once, so
// the second is already running when its layout is shown.
void GamePlayScenceTailorShop::startIntro() {
    then({{3.0f,
           [this] {
               playEffect("sounds/TailOpenpopup.mp3", false);
               openBookTimeline()->play("BookComing", false);
           }},
          {8.0f, [this] { customerArrives(0); }}});
    for (Shop& shop : shops_) {
        runIdleLoop(shop.idleGirl, shop.idleGirlTimeline, 0.5f,
                    {{0.5f, "BreathAni"}, {2.2f, "HandAni1"}, {3.2f, ""}});
    }
}

// Starts a visit; startIntro calls it for shop 0 and the first cross for shop 1. The first dress
// is armed after 2 + 3 + 1.1 = 6.1 s, when the pop-up has gone. The beats refer to the element of
// shops_ itself, not to a local, so they stay valid after the return.
void GamePlayScenceTailorShop::customerArrives(int index) {
    const Shop& shop = shops_[index];
    shop.timeline->play("girlComingAndPOp", false);
    then({{2.0f,
           [this, &shop] {
               playEffect("sounds/tpopups1.mp3", false);
               shop.popUp1->play("lipAni1", true);
           }},
          {3.0f,
           [&shop] {
               stopAt(shop.popUp1, 60);
               shop.timeline->play("PopUpOut", false);
           }},
          {1.1f, [this, index, &shop] {
               // The text is changed now, after the pop-up has had 1.1 s to leave, ready for its
               // next entrance.
               shop.popUp1->play("ChangeText", false);
               explode();
               arm(kShopSteps[index].dress2);
               showHandHint(shop.hand);
           }}});
}

// --- the steps --------------------------------------------------------------------------------

// The camera and the crosses first, then the first shop, the dress-up panel's grid and the
// second shop.
void GamePlayScenceTailorShop::addSteps() {
    // Both cross steps have the same node as target, the panel's single cross. Which visit it ends
    // depends on which of them has been armed, and measureStep arms the one of its own shop.
    std::vector<Step> steps = {photoStep([this] { forwardButtonTapped(); }), crossStep(0),
                               crossStep(1)};
    const auto append = [&steps](std::vector<Step> rows) {
        steps.insert(steps.end(), rows.begin(), rows.end());
    };
    append(shopSteps(0));
    append(itemGrid.steps({.categorySteps = kCategorySteps,
                           .buttons = categoryButtons_,
                           .openSound = "selection.mp3",
                           .choose = [this](const ItemGrid::Item& item) { chooseItem(item); }}));
    append(shopSteps(1));
    setSteps(std::move(steps));
}

// Runs once per shop while loading. The talk functions called here just return lists of beats;
// nothing in them plays until the step they belong to is done.
std::vector<Step> GamePlayScenceTailorShop::shopSteps(int index) {
    const Shop& shop = shops_[index];
    const ShopSteps& names = kShopSteps[index];
    const std::string_view dressSound = kShops[index].dressesSoundSelection ? kSelection : "";
    return {{.name = names.dress2,
             .target = shop.dress2,
             .sound = dressSound,
             .work =
                 [this, &shop] {
                     hideHandHintAt(shop.hand, kHandAtDress3);
                     shop.timeline->play("PopUpComeAgain", false);
                 },
             .then = secondDressTalk(index),
             .arms = {names.dress3}},
            {.name = names.dress3,
             .target = shop.dress3,
             .sound = dressSound,
             .work =
                 [this, &shop] {
                     hideHandHintAt(shop.hand, kHandAtPedal);
                     shop.timeline->play("PopUpcomeAgain1", false);
                 },
             .then = thirdDressTalk(index),
             .arms = {names.pedal}},
            pedalStep(index),
            measureStep(index)};
}

// Starts three things that do not end by themselves: the pedal loop, the swinging cloth and the
// sewing sound. The first beat of sewing() stops all three, so a change on one side needs its
// match on the other.
Step GamePlayScenceTailorShop::pedalStep(int index) {
    const Shop& shop = shops_[index];
    return {.name = kShopSteps[index].pedal,
            .target = shop.pedal,
            .work =
                [this, &shop] {
                    hideHandHintAt(shop.hand, kHandAtModel);
                    shop.timeline->play("PadleAni", true);
                    stopAtAndPlay(shop.tailorGirl1Timeline, 60, "ClothSwing", true);
                    playEffect("sounds/sewing-machine.mp3", true);
                },
            .then = sewing(index),
            .arms = {kShopSteps[index].measure}};
}

Step GamePlayScenceTailorShop::measureStep(int index) {
    const Shop& shop = shops_[index];
    return {.name = kShopSteps[index].measure,
            .target = shop.measuringGirl,
            .work =
                [this, &shop] {
                    // No new place is given here, unlike in the steps before, because this is the
                    // visit's last step with a hand hint.
                    hideHandHint(shop.hand);
                    shop.timeline->play("FrontGirlShow", false);
                },
            .then = measuring(index),
            .arms = {kShopSteps[index].cross}};
}

// The customer's talk between the dresses: the pop-up speaks, leaves, and changes its text while
// it is away. The hand returns after 2 + 2.1 + 1.1 = 5.2 s in the first shop and 5.1 s in the
// second.
std::vector<SceneBeat> GamePlayScenceTailorShop::secondDressTalk(int index) {
    const Shop& shop = shops_[index];
    return {{2.0f,
             [this, &shop] {
                 playEffect("sounds/tpopups2.mp3", false);
                 shop.popUp1->play("lipAni2", true);
             }},
            {kShops[index].dress2Talk,
             [&shop] {
                 stopAt(shop.popUp1, 190);
                 shop.timeline->play("PopUpOutAgain", false);
             }},
            {1.1f, [this, &shop] {
                 shop.popUp1->play("ChangTextAgain", false);
                 explode();
                 showHandHint(shop.hand);
             }}};
}

std::vector<SceneBeat> GamePlayScenceTailorShop::thirdDressTalk(int index) {
    const Shop& shop = shops_[index];
    const ShopScript& script = kShops[index];
    return {{2.0f,
             [this, &shop] {
                 playEffect("sounds/tpopups3.mp3", false);
                 shop.popUp1->play("lipAni3", true);
             }},
            {script.dress3Talk,
             [this, &shop, &script] {
                 stopAt(shop.popUp1, 300);
                 shop.timeline->play("PopUpOutAgain1", false);
                 // In the first shop this sound accompanies the pop-up leaving. In the second it
                 // waits 1.8 s more and comes with the new cloth, so exactly one of the two calls
                 // is made per visit.
                 if (!script.clothChanges) {
                     playEffect(kDressChosen, false);
                 }
             }},
            {1.8f, [this, &shop, &script] {
                 if (script.clothChanges) {
                     changeTexture(shop.cloth, "clothpng.png");
                     playEffect(kDressChosen, false);
                 } else {
                     shop.cloth->setVisible(true);
                 }
                 explode();
                 showHandHint(shop.hand);
             }}};
}

// Leads from the pedal to the measuring: the machine stops after 6 s, the second pop-up speaks,
// and the tailor gives way to the measuring girl. In the first shop the beats take 16.1 s, in the
// second 15.1 s because of the shorter talk.
std::vector<SceneBeat> GamePlayScenceTailorShop::sewing(int index) {
    const Shop& shop = shops_[index];
    return {{6.0f,
             [this, &shop] {
                 // The sewing sound loops, so it would go on through the talk if it were not
                 // stopped here.
                 stopAllEffect();
                 stopAt(shop.timeline, kMachineRestFrame);
                 stopAtAndPlay(shop.tailorGirl1Timeline, 0, "EyeClose", true);
                 explode();
             }},
            {1.0f, [&shop] { shop.timeline->play("PopUpMeasuerCome", false); }},
            {1.0f,
             [this, &shop] {
                 playEffect("sounds/tpopups4.mp3", false);
                 shop.popUp2->play("lipAni1", true);
             }},
            {kShops[index].tailorTalk,
             [&shop] {
                 stopAt(shop.popUp2, 60);
                 shop.timeline->play("PopUpMeasuerOut", false);
             }},
            {1.1f,
             [this, &shop] {
                 explode();
                 // Hides the tailor at the machine while the measuring is shown. measuring() makes
                 // the same node visible again once the girl has gone back.
                 shop.tailorMain->setVisible(false);
                 shop.timeline->play("GirlExchage", false);
             }},
            {2.0f,
             [this, &shop] {
                 playEffect("sounds/while-measurement.mp3", false);
                 shop.measuringTimeline->play("MeasurMent", true);
             }},
            {2.0f, [this, &shop] {
                 explode();
                 showHandHint(shop.hand);
             }}};
}

// The measured model goes and the dress-up panel comes with the shop's three categories.
std::vector<SceneBeat> GamePlayScenceTailorShop::measuring(int index) {
    const Shop& shop = shops_[index];
    const ShopScript& script = kShops[index];
    return {{0.3f,
             [this, &shop] {
                 shop.tailorGirl2Timeline->play("HandAni", false);
                 playEffect("sounds/when-she-saw-other-girl.mp3", false);
             }},
            {3.0f,
             [this, &shop] {
                 playEffect("sounds/when-she-other-girl.mp3", false);
                 shop.timeline->play("GirlComeBack", false);
             }},
            {1.0f,
             [this, &shop] {
                 shop.tailorMain->setVisible(true);
                 explode();
             }},
            {1.0f, [&shop] { shop.timeline->play("GirlOut", false); }},
            {1.0f, [this, &script] { panelTimeline_->play(script.panelComing, false); }},
            {2.0f, [this, &script] {
                 cameraButton()->setVisible(true);
                 panelTimeline_->play(script.panelLoop, true);
                 arm(kPhotoStep);
                 // With firstCategory 3 this arms indices 3, 4 and 5, that is "category 4" to
                 // "category 6". The cross is not armed here but through the arms entry of
                 // measureStep.
                 for (int category = script.firstCategory; category < script.firstCategory + 3;
                      ++category) {
                     arm(kCategorySteps[category]);
                 }
             }}};
}

// The panel goes with the camera; the next shop comes, or after the second the task book ticks.
Step GamePlayScenceTailorShop::crossStep(int index) {
    const ShopScript& script = kShops[index];
    std::vector<SceneBeat> after;
    if (index == 0) {
        // The layouts are swapped 2 s after the tap, when the panel has had time to leave, and the
        // new customer sets out 1 s later.
        after = {{2.0f,
                  [this] {
                      explode();
                      shops_[0].root->setVisible(false);
                      shops_[1].root->setVisible(true);
                  }},
                 {1.0f, [this] { customerArrives(1); }}};
    } else {
        after = {{2.0f, [this] { tickStage(true); }}, {4.1f, [this] { levelCompleteStage(); }}};
    }
    return {.name = kShopSteps[index].cross,
            .target = cross_,
            .sound = kSelection,
            .work =
                [this, &script] {
                    // The loop is halted first so that the exit starts from a fixed frame. The
                    // camera is hidden and its step disarmed along with it; measuring() brings
                    // both back in the next visit.
                    stopAt(panelTimeline_, script.panelOutFrame);
                    cameraButton()->setVisible(false);
                    disarm(kPhotoStep);
                    panelTimeline_->play(script.panelOut, false);
                },
            .then = std::move(after)};
}

// item.category counts from 0 and is used directly as the index into dresses_. Category 3 plays
// "sounds/TailorShop/3.mp3" and changes the dress stored at index 3, which is node Dress4.
void GamePlayScenceTailorShop::chooseItem(const ItemGrid::Item& item) {
    explode();
    playEffect("sounds/TailorShop/" + std::to_string(item.category) + ".mp3", false);
    playEffect("design-apply.mp3", false);
    updateTexture(item.category, item.picture, item.sprite, dresses_[item.category]);
}

void GamePlayScenceTailorShop::updateTexture(int, const std::string& picture, eng::Sprite*,
                                             eng::Sprite* target) {
    // A separate sprite makes the flight, so the dress keeps its old picture until the new one
    // lands. Each choice gets its own sprite; if two are in the air for one dress, the last to
    // land decides the picture.
    eng::Sprite* flying = eng::Sprite::create(picture);
    flying->setPosition(kFlightStart);
    flying->setScale(1.0f);
    addChild(flying, kFlightZ);
    // picture is captured by value because the landing comes after this function has returned. The
    // callback also shows the dress, in case it was still hidden, and takes the flying sprite out
    // of the scene.
    flyTo(flying, target, kFlightSeconds, [this, flying, target, picture] {
        changeTexture(target, picture);
        target->setVisible(true);
        flying->removeFromParent();
    });
}

// Action of the photo step. It hands capturePhoto the six category buttons and the cross in one
// list and the grid in another, so a new control on the panel has to be added here as well.
void GamePlayScenceTailorShop::forwardButtonTapped() {
    std::vector<eng::Node*> hidden(std::begin(categoryButtons_), std::end(categoryButtons_));
    hidden.push_back(cross_);
    capturePhoto(std::move(hidden), {grid()});
}

// Each shop in turn: the two dresses, the pedal and the model as soon as a player can touch
// them, then a top, a skirt from the second page and a belt (a blouse, a gown and a scarf in the
// second shop, the page kept), a photo, and the cross.
std::string_view GamePlayScenceTailorShop::autoplaySteps() {
    // The slot numbers refer to the category opened just before. The last wait of 6.2 s outlasts
    // the second cross's beats, 2.0 + 4.1 = 6.1 s, so the script runs until the level is complete.
    return R"(await dress 2
shot tailor-shop
step dress 2
step dress 3
step pedal
await measure
shot tailor-shop-measuring
step measure
step category 1
step slot 1
step category 2
step page forward
step slot 2
step category 3
step slot 3
wait 1.5
shot tailor-shop-design
step camera
step cross
await second dress 2
shot tailor-shop-second
step second dress 2
step second dress 3
step second pedal
step second measure
step category 4
step slot 1
step category 5
step slot 2
step category 6
step slot 3
wait 1.5
shot tailor-shop-second-design
step camera
step second cross
wait 6.2
)";
}
