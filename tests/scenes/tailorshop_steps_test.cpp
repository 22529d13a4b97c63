// Every beat of the tailor shop's steps in both shops on its own frame, counted from the touch
// that starts it, with an item chosen in each shop's dress-up panel.

#include <string>

#include "beat_table.h"
#include "scenes/GamePlayScenceTailorShop.h"

namespace {

using TailorShopSteps = ScenesTest;
using TailorShop = GamePlayScenceTailorShop;

// Beats are frame offsets from the start a step returns: scene entry for the intro, the touch for
// the rest. They follow from the scene's waits at 30 frames a second, so 2 s plus 2.1 s gives 123.
// Both shops share one table of steps, and the flag `first` picks the timings, names and beats
// that differ.
TEST_F(TailorShopSteps, EveryBeatOfEveryStepComesOnItsFrame) {
    BeatLog log;
    auto* scene = start<TailorShop>();
    ASSERT_NE(scene, nullptr);
    // The watches are set before the entry frame is read and before the first steps play, so
    // changes from the opening onwards reach the log.
    log.watchScene(scene);
    log.watchShown(scene->cameraButton(), "camera");
    log.watchShown(scene->grid(), "grid");
    const char* shopNames[2] = {"A", "B"};
    // The letters A and B become part of the logged names, and the beat tables further down build
    // the same strings, such as "hand A shown". A changed label here has to change there too.
    for (int index = 0; index < 2; ++index) {
        const TailorShop::Shop& shop = scene->shop(index);
        const std::string name = shopNames[index];
        log.watchShown(shop.root, "shop " + name);
        log.watchShown(scene->handHint(shop.hand), "hand " + name);
        log.watchPlace(scene->handHint(shop.hand), "hand " + name);
        log.watchShown(shop.cloth, "cloth " + name);
        // The picture is watched as well as the visibility because the second shop's cloth is
        // visible from the start: its dress 3 step shows up as a new picture, not as an
        // appearance.
        log.watchPicture(shop.cloth, "cloth " + name);
        log.watchShown(shop.tailorMain, "tailor " + name);
    }
    // Categories count from 1, so the loop runs up to and including `kCategoryCount`.
    for (int category = 1; category <= TailorShop::kCategoryCount; ++category) {
        log.watchShown(scene->dress(category), "dress" + std::to_string(category));
        log.watchPicture(scene->dress(category), "dress" + std::to_string(category));
    }
    // Both the idle loops and the intro are counted from this one frame.
    const int64_t entered = frame();
    // The idle girls of both shops are "Girl3".
    std::vector<Beat> idle;
    // Both girls log under the same name, so the log cannot tell them apart. Adding the loop once
    // for each shop makes the table expect every beat twice.
    for (int shop = 0; shop < 2; ++shop) {
        addIdleLoop(idle, "Girl3", {{0.5, "BreathAni"}, {2.2, "HandAni1"}, {3.2, ""}});
    }
    playSteps(log, {{"idle loops", [&] { return entered; }, idle}});
    const auto tapNode = [](eng::Node* node) { return [=] { return tapAt(node); }; };
    // The intro needs no touch, so its start is the entry frame. Its last beat, the hand at 513,
    // is 11 + 2 + 3 + 1.1 s after entry, and from then on the first dress can be tapped.
    std::vector<StepBeats> steps = {{"intro",
                                     [&] { return entered; },
                                     {{"sounds/TailOpenpopup.mp3", 90},
                                      {"OpenBook3:BookComing", 90},
                                      {"TailorShop:girlComingAndPOp", 330},
                                      {"sounds/tpopups1.mp3", 390},
                                      {"GirlPop1:lipAni1 looping", 390},
                                      {"GirlPop1@60", 480},
                                      {"TailorShop:PopUpOut", 480},
                                      {"GirlPop1:ChangeText", 513},
                                      {"explosion", 513},
                                      {"hand A shown", 513}}}};
    for (int index = 0; index < 2; ++index) {
        const TailorShop::Shop& shop = scene->shop(index);
        const bool first = index == 0;
        const std::string main = first ? "TailorShop:" : "TailorShop1:";
        const std::string hand = std::string("hand ") + shopNames[index];
        const std::string cloth = std::string("cloth ") + shopNames[index];
        const std::string tailor = std::string("tailor ") + shopNames[index];
        const std::string suffix = first ? " (shop 1)" : " (shop 2)";
        // Shop 2 waits 2 s where shop 1 waits 2.1 s and 3 s.
        const int dress2Out = first ? 123 : 120;
        // The popup comes 60 frames after the touch, then stays 3 s in shop 1 (60 + 90 = 150) and
        // 2 s in shop 2 (60 + 60 = 120).
        const int dress3Out = first ? 150 : 120;
        // The closing wait is 1.8 s, or 54 frames, in both shops: the step ends at 204 in shop 1
        // and at 174 in shop 2.
        const int dress3Done = dress3Out + 54;
        // Sewing takes 6 s and two waits of 1 s follow, which makes 240. The popup then stays 3 s
        // in shop 1 and 2 s in shop 2.
        const int measureOut = first ? 330 : 300;
        // `kNever` marks a beat that must not come: the second shop's dresses play no selection
        // sound. The shops also differ in when the dress sound plays, at the popup's exit in shop
        // 1 but together with the cloth in shop 2, and in whether the cloth appears or changes
        // picture.
        std::vector<Beat> dress3 = {
            {"sounds/selection.mp3", first ? 0 : kNever},
            {hand + " hidden", 0},
            {hand + " at 472.00,348.00", 0},
            {main + "PopUpcomeAgain1", 0},
            {"sounds/tpopups3.mp3", 60},
            {"GirlPop1:lipAni3 looping", 60},
            {"GirlPop1@300", dress3Out},
            {main + "PopUpOutAgain1", dress3Out},
            {"sounds/when-select-dress.mp3", first ? dress3Out : dress3Done},
            {first ? cloth + " shown" : cloth + " picture clothpng.png", dress3Done},
            {"explosion", dress3Done},
            {hand + " shown", dress3Done}};
        // The sewing loops run until frame 180, when all effects stop and both timelines jump to
        // fixed frames. Everything after `measureOut` keeps the same distance in both shops, so
        // the hand returns at 483 in shop 1 and at 453 in shop 2.
        std::vector<Beat> pedal = {{hand + " hidden", 0},
                                   {hand + " at 342.00,619.00", 0},
                                   {main + "PadleAni looping", 0},
                                   {"TailorGirl1@60", 0},
                                   {"TailorGirl1:ClothSwing looping", 0},
                                   {"sounds/sewing-machine.mp3 looping", 0},
                                   {"stop all effects", 180},
                                   {main.substr(0, main.size() - 1) + "@340", 180},
                                   {"TailorGirl1@0", 180},
                                   {"TailorGirl1:EyeClose looping", 180},
                                   {"explosion", 180},
                                   {main + "PopUpMeasuerCome", 210},
                                   {"sounds/tpopups4.mp3", 240},
                                   {"GirlPop2:lipAni1 looping", 240},
                                   {"GirlPop2@60", measureOut},
                                   {main + "PopUpMeasuerOut", measureOut},
                                   {"explosion", measureOut + 33},
                                   {tailor + " hidden", measureOut + 33},
                                   {main + "GirlExchage", measureOut + 33},
                                   {"sounds/while-measurement.mp3", measureOut + 93},
                                   {"MesaurGirl:MeasurMent looping", measureOut + 93},
                                   {"explosion", measureOut + 153},
                                   {hand + " shown", measureOut + 153}};
        // The offsets are the same in both shops, adding up 0.3, 3, 1, 1, 1 and 2 s to 249. Only
        // the names of the panel's animations differ. The tailor hidden during the pedal step is
        // shown again at 129.
        std::vector<Beat> measure = {
            {hand + " hidden", 0},
            {main + "FrontGirlShow", 0},
            {"TailorGirl2:HandAni", 9},
            {"sounds/when-she-saw-other-girl.mp3", 9},
            {"sounds/when-she-other-girl.mp3", 99},
            {main + "GirlComeBack", 99},
            {tailor + " shown", 129},
            {"explosion", 129},
            {main + "GirlOut", 159},
            {first ? "TailorDressUP:ButtomComing" : "TailorDressUP:ButtomComingAgain", 189},
            {"camera shown", 249},
            {first ? "TailorDressUP:ButtonAni looping" : "TailorDressUP:ButtonAni1 looping", 249}};
        // Each shop's panel arms its own categories. The first has 1 to 3, so 2 is open to it, and
        // 5 is used in the second.
        const int category = first ? 2 : 5;
        const std::string dress = "dress" + std::to_string(category);
        // These beats are common to both crosses apart from the names; what follows the explosion
        // at 60 depends on the shop and is appended below.
        std::vector<Beat> cross = {
            {"sounds/selection.mp3", 0},
            {first ? "TailorDressUP@110" : "TailorDressUP@340", 0},
            {"camera hidden", 0},
            {first ? "TailorDressUP:ButtonOut" : "TailorDressUP:ButtonOut1", 0},
            {"explosion", 60}};
        // The first cross swaps the shops at 60 and leads straight into the second customer's
        // arrival. That arrival keeps the spacing of the intro: 90, 150, 240 and 273 here against
        // 330, 390, 480 and 513 there.
        if (first) {
            cross.insert(cross.end(), {{"shop A hidden", 60},
                                       {"shop B shown", 60},
                                       {"TailorShop1:girlComingAndPOp", 90},
                                       {"sounds/tpopups1.mp3", 150},
                                       {"GirlPop1:lipAni1 looping", 150},
                                       {"GirlPop1@60", 240},
                                       {"TailorShop1:PopUpOut", 240},
                                       {"GirlPop1:ChangeText", 273},
                                       {"explosion", 273},
                                       {"hand B shown", 273}});
        } else {
            // The second cross ends the level: the book ticks for 4.1 s, so the popup for level 7
            // comes at 60 + 123 = 183.
            cross.insert(cross.end(), {{"Book:TickAni", 60},
                                       {"sounds/tick-sound.mp3 looping", 60},
                                       {"stop all effects", 183},
                                       {"level complete 7", 183}});
        }
        // The order is the order of play, since each touch relies on what the step before it
        // armed. The start functions tap only when called, so they copy the node pointers and the
        // category instead of referring to this loop's variables. Item 1 on page 0 is the second
        // picture, "2.png", and its sound is numbered one below the category.
        steps.insert(
            steps.end(),
            {{"dress 2" + suffix,
              tapNode(shop.dress2),
              {{"sounds/selection.mp3", first ? 0 : kNever},
               {hand + " hidden", 0},
               {hand + " at 440.00,539.00", 0},
               {main + "PopUpComeAgain", 0},
               {"sounds/tpopups2.mp3", 60},
               {"GirlPop1:lipAni2 looping", 60},
               {"GirlPop1@190", dress2Out},
               {main + "PopUpOutAgain", dress2Out},
               {"GirlPop1:ChangTextAgain", dress2Out + 33},
               {"explosion", dress2Out + 33},
               {hand + " shown", dress2Out + 33}}},
             {"dress 3" + suffix, tapNode(shop.dress3), dress3},
             {"pedal" + suffix, tapNode(shop.pedal), pedal},
             {"measure" + suffix, tapNode(shop.measuringGirl), measure},
             {"category " + std::to_string(category) + " opened",
              tapNode(scene->categoryButton(category)),
              {{"grid shown", 0},
               {"stop all effects", 0},
               {"stop all effects", 0},
               {"stop all effects", 0},
               {"selection.mp3", 0}}},
             {"an item flies to " + dress,
              [=] { return tapAt(itemCentre(scene->itemGrid, category, 0, 1)); },
              {{"explosion", 0},
               {"sounds/TailorShop/" + std::to_string(category - 1) + ".mp3", 0},
               {"design-apply.mp3", 0},
               {"grid hidden", 0},
               {dress + " picture TailorDressUp/AppledItem" + std::to_string(category) + "/2.png",
                21}}},
             {"cross" + suffix, tapNode(scene->cross()), cross}});
        // These two steps have to follow the first shop's cross directly, before the second shop's
        // panel arms the cross and the camera again.
        if (first) {
            // The cross and the camera are done with until the second shop's panel.
            steps.insert(steps.end(),
                         {{"cross tapped again",
                           tapNode(scene->cross()),
                           {{"sounds/selection.mp3", kNever}, {"TailorDressUP@110", kNever}}},
                          {"camera's place tapped after the cross",
                           tapNode(scene->cameraButton()),
                           {{"sounds/camera.mp3", kNever}, {"capture", kNever}}}});
        }
    }
    // The whole table is played in one go once both shops have added their steps.
    playSteps(log, steps);
}

}  // namespace
