// The spa's script where a player does the unexpected.

#include <algorithm>
#include <string>

#include "eng/node.h"
#include "eng/timeline.h"
#include "scenes/GamePlayScenceSpa.h"
#include "scenes_fixture.h"

namespace {

using Spa = GamePlayScenceSpa;
using SpaEdgeTest = ScenesTest;

// A rubbing item of the table: its panel and number, what it changes, where it rubs, the limit
// it works towards, the frame its panel rests at while it is held and the hint after a drop.
struct Rubbing {
    const char* name;
    const char* step;
    int panel;
    int item;
    // Chooses the node whose opacity the rub changes. Any other value is the first argument of
    // mask(), so the towel's 3 and 2 mean mask(3, 2).
    int maskGirl;  // 0: the wax on "leg" 3
    int mask;
    bool removing;
    int restFrame;
    const char* hint;
};

constexpr Rubbing kRubbings[] = {
    {"FirstMask", "first mask", 1, 1, 1, 1, false, 190, "WorkingAni1"},
    {"SecondMask", "second mask", 1, 3, 1, 2, false, 290, "WorkingAni3"},
    {"ClayMask", "clay mask", 2, 1, 3, 1, false, 190, "WorkingAni1"},
    {"Towel", "towel", 2, 3, 3, 2, true, 290, "WorkingAni3"},
    {"Wax", "wax", 3, 1, 0, 0, false, 190, "WorkingAni1"},
};

eng::Node* changed(Spa* spa, const Rubbing& row) {
    return row.maskGirl == 0 ? spa->leg(3) : spa->mask(row.maskGirl, row.mask);
}

// The masks and the towel are rubbed over the shared dummy node, but the wax is rubbed over the
// leg it covers, so for that row this is the same node as changed() gives.
eng::Node* rubbedOver(Spa* spa, const Rubbing& row) {
    return row.maskGirl == 0 ? spa->leg(3) : spa->dummy();
}

std::string panelName(int panel) {
    return "btnBg" + std::to_string(panel);
}

class SpaRubbing : public ScenesTest, public ::testing::WithParamInterface<Rubbing> {
  protected:
    Spa* armedSpa() {
        Spa* spa = start<Spa>();
        const Rubbing& row = GetParam();
        walkTo(spa, row.step);
        return spa;
    }
    size_t playedCount(const std::string& text) const {
        const std::vector<std::string> texts = animations();
        return size_t(std::count(texts.begin(), texts.end(), text));
    }
};

TEST_P(SpaRubbing, ATargetAlreadyAtItsLimitIsDoneOnTheFirstMoveOverIt) {
    const Rubbing& row = GetParam();
    Spa* spa = armedSpa();
    eng::Node* target = changed(spa, row);
    // One move shifts the opacity by one, and a rub ends at 240 on the way up or 20 on the way
    // down, then jumps to 255 or 0. Starting on that limit, a single move must finish the step.
    target->setOpacity(row.removing ? 20 : 240);
    press(centre(spa->workingItem(row.panel, row.item)));
    EXPECT_TRUE(played(panelName(row.panel) + "@" + std::to_string(row.restFrame)));
    ASSERT_TRUE(spa->step(row.step).carried);
    moveTo(rubbedOver(spa, row)->boundingBox().center());
    // There has been no release yet: the finishing move itself has to end the carrying and disarm
    // the step.
    EXPECT_FALSE(spa->step(row.step).carried);
    EXPECT_FALSE(spa->step(row.step).armed);
    EXPECT_EQ(target->opacity(), row.removing ? 0 : 255);
    EXPECT_EQ(events().named("effect").back().text("op"), "stopAll");
}

TEST_P(SpaRubbing, ALetGoMidRubKeepsTheProgressAndTheItemArmed) {
    const Rubbing& row = GetParam();
    Spa* spa = armedSpa();
    eng::Node* item = spa->workingItem(row.panel, row.item);
    eng::Node* target = changed(spa, row);
    if (row.removing) {
        // The towel counts down, so it needs a full layer: 31 moves bring 255 to 224, still far
        // from the 20 that would finish the step.
        target->setOpacity(255);
    }
    const int start = target->opacity();
    const int step = row.removing ? -1 : 1;
    press(centre(item));
    const eng::Vec2 spot = rubbedOver(spa, row)->boundingBox().center();
    for (int move = 0; move < 30; ++move) {
        // The x alternates by one unit so that consecutive moves differ in position.
        moveTo({spot.x + float(move % 2), spot.y});
    }
    release(spot);
    EXPECT_EQ(target->opacity(), start + 30 * step);
    EXPECT_FALSE(spa->step(row.step).carried);
    EXPECT_TRUE(spa->step(row.step).armed);
    const std::string hint = panelName(row.panel) + ":" + row.hint;
    // The hint has already played when the step was armed, so the count is taken before the flight
    // home and compared with one more after it.
    const size_t hintsBefore = playedCount(hint);
    // The flight home after a drop lasts 0.3 s, which is 9 frames at 30 a second; the hint starts
    // again on arrival.
    stepFrames(9);
    EXPECT_EQ(playedCount(hint), hintsBefore + 1);
    const eng::Vec2 home = Spa::homeOf(row.panel, row.item);
    EXPECT_NEAR(item->position().x, home.x, 1e-3f);
    EXPECT_NEAR(item->position().y, home.y, 1e-3f);

    // The second hold carries on from the kept opacity: a first mask left at 30 goes to 31, not
    // back to 1.
    press(centre(item));
    moveTo(spot);
    EXPECT_EQ(target->opacity(), start + 31 * step);
    release(spot);
}

// Names the instances after the row, such as Items/SpaRubbing...Towel, so a failure shows the item
// rather than an index. The names must stay unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Items, SpaRubbing, ::testing::ValuesIn(kRubbings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpaEdgeTest, TheRinseItemAfterTheSecondMaskRunsOnlyTheSecondRinse) {
    auto* spa = start<Spa>();
    walkTo(spa, "second rinse");
    // The same item serves both rinses, so the second mask must be fully on for the check of its
    // removal to mean anything.
    ASSERT_EQ(spa->mask(1, 2)->opacity(), 255);
    const int64_t rinsed = tapAt(spa->workingItem(1, 2));
    EXPECT_EQ(countEffect("sounds/selection.mp3"), 1u);
    EXPECT_FALSE(spa->step("second rinse").armed);
    // Frame 340 belongs to the second rinse and 240 to the first, so this pair of checks shows
    // which of the two the shared item started.
    EXPECT_TRUE(played("btnBg1@340"));
    EXPECT_FALSE(played("btnBg1@240"));
    expectOnFrame(rinsed, framesOf(3.7),
                  [&] { return countEffect("sounds/2nd-girl-both-mask-done.mp3") == 1; });
    EXPECT_EQ(spa->mask(1, 2)->opacity(), 0);
    // WorkingAni3 is the second mask's hint; hearing of it here would mean the script had gone
    // back to that step.
    EXPECT_FALSE(played("btnBg1:WorkingAni3"));
    // At 111 frames after the tap the next customer is still on her way, so no step may be waiting
    // for a touch.
    for (const std::string_view step : spa->stepNames()) {
        EXPECT_FALSE(spa->step(step).armed) << step;
    }
}

TEST_F(SpaEdgeTest, LaterPanelsDoNothingBeforeTheirCustomerHasCome) {
    auto* spa = start<Spa>();
    // The later panels shown where they will be, their customers not yet there.
    for (int panel = 2; panel <= Spa::kPanelCount; ++panel) {
        // Plays the panel's entrance directly instead of through the script, which puts the items
        // in place while their steps stay unarmed.
        spa->panelTimeline(panel)->play("ThingComing", false);
    }
    stepFrames(framesOf(1.0));
    // Drops what the entrances logged, so that the checks below see only what happens from the
    // touches on.
    events().clear();
    for (int panel = 2; panel <= Spa::kPanelCount; ++panel) {
        for (int item = 1; item <= Spa::kItemCount; ++item) {
            press(centre(spa->workingItem(panel, item)));
            // The path crosses both places where items are rubbed, the dummy for faces and the leg
            // for wax, so neither kind of item can pass untested.
            moveTo(spa->dummy()->boundingBox().center());
            moveTo(spa->leg(3)->boundingBox().center());
            release(spa->leg(3)->boundingBox().center());
        }
    }
    tap(spa->strip());
    // Only the expression timer speaks, only the girls' idle loops play.
    for (const std::string& path : effectsPlayed()) {
        EXPECT_TRUE(path.starts_with("sounds/expressions/")) << path;
    }
    for (const std::string& text : animations()) {
        EXPECT_TRUE(text.starts_with("Girl")) << text;
    }
    EXPECT_EQ(spa->mask(3, 1)->opacity(), 0);
    EXPECT_EQ(spa->leg(3)->opacity(), 0);
}

}  // namespace
