// Every beat of the jewellery making's steps on its own frame, counted from the touch that starts
// it: both passes of the panel, the ring and the earrings; each dragged tool is let go once on its
// way before it does its work.

#include <string>

#include "beat_table.h"
#include "scenes/GamePlayScenceJewelleryMaking.h"

namespace {

using JewellerySteps = ScenesTest;
using Jewellery = GamePlayScenceJewelleryMaking;

// Plays two tables against one log: first the girls' idle loops, then the whole job from the intro
// to the completed level. The main table is built by two loops, one for the two passes of the
// shared panel and one for the two boards, which differ only in node names, part counts and a few
// beats. Each step's action touches the scene and returns the frame its beats are counted from.
// The steps depend on their order, because a tool picked up in one step is still held in the next.
TEST_F(JewellerySteps, EveryBeatOfEveryStepComesOnItsFrame) {
    BeatLog log;
    auto* scene = start<Jewellery>();
    ASSERT_NE(scene, nullptr);
    log.watchScene(scene);
    log.watchPlace(scene->cloth(), "cloth");
    log.watchPlace(scene->ring().brush, "ring brush");
    log.watchPlace(scene->earrings().brush, "earring brush");
    for (int number = 1; number <= 2; ++number) {
        log.watchPlace(scene->girl(number), "girl" + std::to_string(number));
    }
    // Both the idle table and the intro count from this frame, so it is taken once, before
    // anything is played.
    const int64_t entered = frame();
    std::vector<Beat> idle;
    addIdleLoop(idle, "Girl1",
                {{0.5, "BreathAni"}, {2.2, "HandAni1"}, {3.2, "HandAni2"}, {5.0, ""}});
    addIdleLoop(idle, "Girl2", {{1.0, "BreathAni"}, {2.2, "HandAni1"}, {7.0, ""}});
    playSteps(log, {{"idle loops", [&] { return entered; }, idle}});
    const std::string panel = "NeckButtonBg";
    // The log names a place by its text, so the expected beat is built with the same placeText
    // from the scene's own constant.
    const std::string clothHome = "cloth at " + BeatLog::placeText(Jewellery::kClothHome);
    // Returns an action that remembers the node but taps it only when the step is played, as the
    // button may not be on the screen yet while the table is built.
    const auto tapNode = [](eng::Node* node) { return [=] { return tapAt(node); }; };

    std::vector<StepBeats> steps = {{"intro",
                                     [&] { return entered; },
                                     {{"sounds/JewOpepopups.mp3", 90},
                                      {"OpenBook4:BookComing", 90},
                                      {"NeckleBG:NeckleComing", 330},
                                      {panel + ":ButtonComing", 360},
                                      {panel + ":ButtonAni1 looping", 420}}}};
    // Both passes use the same panel, buttons and cloth; only the piece on show changes. The beats
    // on the panel therefore carry the same names in both passes, and the step names add the piece
    // to tell them apart in a failure.
    for (int pass = 1; pass <= 2; ++pass) {
        const Jewellery::Piece& piece = pass == 1 ? scene->necklace() : scene->bracelet();
        const std::string jewel = pass == 1 ? "NeckleBG" : "BarseltBg";
        const std::string which = pass == 1 ? " (necklace)" : " (bracelet)";
        // The necklace has two parts to polish and the bracelet three; the count decides which
        // part ends the polishing.
        const int parts = pass == 1 ? 2 : 3;
        // Six steps lead up to the polishing. The hammer and the nozzle each work for 210 frames,
        // which is 7 s at 30 frames a second. The sound when-hammer-use.mp3 changes its place
        // between the passes: after the nozzle for the necklace, after the hammer for the
        // bracelet. Let go too early, the cloth is home 9 frames later and its hint loop starts
        // again. The last step picks it up once more and leaves it held for the polishing.
        steps.insert(
            steps.end(),
            {{"hammer" + which,
              tapNode(scene->panelButton(1)),
              {{"sounds/selection.mp3", 0},
               {panel + "@100", 0},
               {jewel + ":HammerWorking", 0},
               {"sounds/hammer.mp3 looping", 0},
               {"stop all effects", 210},
               {"explosion", 210},
               {panel + ":ButtonAni2 looping", 210},
               {"sounds/when-hammer-use.mp3", pass == 2 ? 210 : kNever}}},
             {"nozzle" + which,
              tapNode(scene->panelButton(2)),
              {{"sounds/selection.mp3", 0},
               {panel + "@140", 0},
               {jewel + ":NuzleWorking", 0},
               {"sounds/epairing-2nd-item.mp3", 0},
               {"sounds/2nd-accesory-working.mp3", 0},
               {"explosion", 210},
               {panel + ":ButtonAni3 looping", 210},
               {"sounds/when-hammer-use.mp3", pass == 1 ? 210 : kNever}}},
             {"polishing tool" + which,
              tapNode(scene->panelButton(3)),
              {{"sounds/selection.mp3", 0},
               {panel + "@180", 0},
               {panel + ":workingItemComing", 0},
               {panel + ":workingItemAni looping", 30}}},
             {"polishing tool picked up" + which,
              [=] { return pressOn(scene->cloth()); },
              {{"sounds/selection.mp3", kNever}, {panel + "@270", 0}, {"hand shown", 0}}},
             {"polishing tool let go" + which,
              [=] { return letGoAwayFrom(scene->cloth(), centre(piece.area[0])); },
              {{"hand hidden", 0}, {clothHome, 9}, {panel + ":workingItemAni looping", 9}}},
             {"polishing tool picked up again" + which,
              [=] { return pressOn(scene->cloth()); },
              {{panel + "@270", 0}, {"hand shown", 0}}}});
        for (int part = 0; part < parts; ++part) {
            // Finishing a part stops the effects in the same move, whichever part it is.
            std::vector<Beat> polished = {{"stop all effects", 0}};
            if (part + 1 == parts) {
                // The last part also finishes the piece, so a second stop is expected in that
                // move. The cloth then takes 9 frames to get home, and the diamond button starts
                // its loop 30 frames after that, at 39.
                polished.insert(polished.end(), {{"stop all effects", 0},
                                                 {"explosion", 0},
                                                 {"sounds/jewllery-cleaning-done.mp3", 0},
                                                 {clothHome, 9},
                                                 {panel + ":workingItemOut", 9},
                                                 {panel + ":ButtonAni4 looping", 39}});
            } else {
                // The cleaning sound belongs to the finished piece, so a part with others still to
                // do must not play it.
                polished.push_back({"sounds/jewllery-cleaning-done.mp3", kNever});
            }
            eng::Node* shining = piece.shining[part];
            steps.push_back({"part " + std::to_string(part + 1) + " polished" + which,
                             [=] {
                                 // Rubs until the shining picture is fully opaque and counts the
                                 // beats from that move. The finger is not lifted between the
                                 // parts, so the cloth stays carried from one to the next.
                                 return rubUntil(piece.area[part],
                                                 [=] { return shining->opacity() == 255; });
                             },
                             polished});
        }
        // These beats are the same for both pieces; what follows the removed piece at 60 depends
        // on the pass.
        std::vector<Beat> diamond = {{"sounds/selection.mp3", 0},
                                     {panel + "@350", 0},
                                     {panel + ":DiamondMove", 0},
                                     {jewel + ":ShowDiamond", 0},
                                     {"sounds/jawellarapply.mp3", 0},
                                     {"sounds/jewdecoration-apply.mp3", 30},
                                     {"explosion", 30},
                                     {panel + ":ButtonOut1", 60},
                                     {jewel + ":RemoveNeckle", 60}};
        // The necklace gives way to the bracelet, and the panel comes back with its first button
        // looping at 180, ready for the second pass.
        if (pass == 1) {
            diamond.insert(diamond.end(), {{"explosion", 90},
                                           {"BarseltBg:NeckleComing", 90},
                                           {panel + ":ButtonComing", 120},
                                           {panel + ":ButtonAni1 looping", 180}});
        } else {
            // The bracelet ends the work on the panel: both girls move to new places and the
            // ring's board comes in between, at 105.
            diamond.insert(diamond.end(), {{"girl1 at 1150.00,326.53", 90},
                                           {"RingBg:NeckleComing", 105},
                                           {"girl2 at 858.66,324.97", 135},
                                           {"RingBg:ButtonComing", 135},
                                           {"RingBg:btnAni1 looping", 165}});
        }
        steps.push_back({"diamond" + which,
                         [=] {
                             // Ends the touch still held from rubbing the last part; the tap on
                             // the diamond button needs a touch of its own.
                             release(centre(piece.area[parts - 1]));
                             return tapAt(scene->panelButton(4));
                         },
                         diamond});
    }
    // The ring has to come first, since its diamond is what brings in the earrings' board.
    for (const bool ring : {true, false}) {
        const Jewellery::Board& board = ring ? scene->ring() : scene->earrings();
        const std::string node = ring ? "RingBg" : "EarRing";
        const std::string brush = ring ? "ring brush" : "earring brush";
        // Both brushes go back to the same home, so only the name in front tells the two beats
        // apart.
        const std::string brushHome = brush + " at " + BeatLog::placeText(Jewellery::kBrushHome);
        const std::string which = ring ? " (ring)" : " (earrings)";
        std::vector<Beat> diamond = {{"sounds/selection.mp3", 0},
                                     {node + "@280", 0},
                                     {node + ":DiamondMove", 0},
                                     {"sounds/jawellarapply.mp3", 0},
                                     {"sounds/jewdecoration-apply.mp3", 30},
                                     {"explosion", 30}};
        if (ring) {
            // The ring's board leaves at 90 and the earrings' board is ready for its first button
            // at 210.
            diamond.insert(diamond.end(), {{"RingBg:ButtonOut", 90},
                                           {"EarRing:NeckleComing", 150},
                                           {"EarRing:ButtonComing", 180},
                                           {"EarRing:btnAni1 looping", 210}});
        } else {
            // The last diamond ends the level: the book ticks at 150 and the level completes 123
            // frames later, at 273. No explosion may follow the one at 30.
            diamond.insert(diamond.end(), {{"Book:TickAni", 150},
                                           {"sounds/tick-sound.mp3 looping", 150},
                                           {"explosion", kNever},
                                           {"stop all effects", 273},
                                           {"level complete 9", 273}});
        }
        // Each board goes through the same six steps, with buttons[0] for the brush and buttons[1]
        // for the diamond. The brush needs 36 frames (1.2 s) before it can be picked up. Only the
        // ring stops the effects when it is painted; for the earrings that beat must not come.
        steps.insert(steps.end(),
                     {{"brush button" + which,
                       tapNode(board.buttons[0]),
                       {{"sounds/selection.mp3", 0},
                        {node + "@120", 0},
                        {node + ":BrushComing", 0},
                        {node + ":BrushAni looping", 36}}},
                      {"brush picked up" + which,
                       [=] { return pressOn(board.brush); },
                       {{node + "@200", 0}, {"hand shown", 0}}},
                      {"brush let go" + which,
                       [=] { return letGoAwayFrom(board.brush, centre(board.area)); },
                       {{"hand hidden", 0}, {brushHome, 9}, {node + ":BrushAni looping", 9}}},
                      {"brush picked up again" + which,
                       [=] { return pressOn(board.brush); },
                       {{node + "@200", 0}, {"hand shown", 0}}},
                      {"painted" + which,
                       [=] {
                           // A board has a single area, so one rub finishes it, and the new colour
                           // reaching full opacity marks the move to count from.
                           return rubUntil(board.area,
                                           [=] { return board.newColour->opacity() == 255; });
                       },
                       {{"stop all effects", ring ? 0 : kNever},
                        {brushHome, 9},
                        {"explosion", 9},
                        {node + ":BrushOut", 9},
                        {node + ":btnAni2 looping", 39}}},
                      {"diamond" + which,
                       [=] {
                           // Lifts the finger left down by the painting before the button gets its
                           // own tap.
                           release(centre(board.area));
                           return tapAt(board.buttons[1]);
                       },
                       diamond}});
    }
    // The intro at the head of this table still counts from the entry, although the idle loops
    // were played before it.
    playSteps(log, steps);
}

}  // namespace
