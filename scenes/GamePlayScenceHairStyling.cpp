/*
 * Plays a hairdressing scene as a chain of eight named steps, four for each of two customers.
 * Loading finds the nodes and builds a lathering and a combing rub per customer, which the step
 * builders then read, so the customers must be added before the steps. Each step runs its work on
 * touch and its timed beats afterwards, and names the step it arms; the second comb arms none and
 * its beats end the level. The stylist's tool is drawn by one arm sprite that takes turns with the
 * free tool nodes: a step hides it, its picture is changed while hidden, and a later beat shows it
 * again.
 */
#include "scenes/GamePlayScenceHairStyling.h"

#include <string>

#include "eng/sprite.h"
#include "eng/timeline.h"

namespace {

constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kSoapReady = "sounds/soapstr.mp3";
constexpr const char* kCuttingReady = "sounds/when-start-cutting.mp3";
constexpr const char* kCutDone = "sounds/scissorcomop.mp3";
// The looping stylist animation is stopped at this frame when the shower is touched, for both
// customers.
constexpr int kShowerStopFrame = 210;
// Serves both as the length of a tool's flight and as the delay of the beat after it, so the tool
// is swapped for the arm sprite just as it arrives.
constexpr float kHandOverSeconds = 0.6f;

}  // namespace

// Ends with addSteps, because the steps copy node pointers and rub definitions while they are
// built; a part fetched after that call would reach them as null.
void GamePlayScenceHairStyling::loadParts() {
    loadHandHint("Hand", "HandAni1.csb");
    dummy_ = part("dummy");
    girls_[0] = animatedPart("Girl1", "Girl1HairStylling.csb");
    girls_[1] = loadGirl("Girl2");
    girls_[2] = loadGirl("Girl3");
    addPupil(girls_[0].node, "Main/faceBone/lenBone/len");
    addPupil(girls_[1].node, "Main/faceBone/lenBone/len");
    addPupil(girls_[2].node, "Main/BodyBone/faceBone/lenBone/len");
    // Hangs on the stylist's arm and so moves with her. It stays hidden until the intro's last
    // beat.
    inHand_ = spritePart("Girl1/Main/LeftArmBonTop/LeftArmBonCenter/LeftArmBonDown/soap");
    inHand_->setVisible(false);

    // The order of the two addCustomer calls sets the customer numbers: girl 3 comes first and
    // gets index 0, which is customer 1.
    const std::string hair3 = "Girl3/Main/BodyBone/faceBone/HairBone/";
    addCustomer(hair3 + "Spa", {hair3 + "hairfull1", hair3 + "hairfull2", hair3 + "hairfull3"},
                hair3 + "hairfull4", loadPart("ScissorBg1", "HairCuttingScissor1.csb"));
    // This girl's third old-hair node sits under a different bone from the other two, so its path
    // is written out in full.
    const std::string hair2 = "Girl2/Main/faceBone/HairBone/";
    addCustomer(
        hair2 + "Spa1",
        {hair2 + "hairfull1", hair2 + "hairfull2", "Girl2/Main/faceBone/HairLutBone/Hiarlut1"},
        hair2 + "hairfull3", loadPart("ScissorBg2", "HairCuttingScissor2.csb"));
    // One shower serves both customers, while each has scissors of her own.
    showerTimeline_ = loadPart("Showerbg", "HairShower.csb");

    for (int number = 1; number <= kWorkingItemCount; ++number) {
        workingItems_[number - 1] = part(numbered("workingItem", number));
    }
    // The soap and comb are the same parts as workingItems_[0] and workingItems_[3], fetched again
    // as sprites.
    soap_ = spritePart("workingItem1");
    comb_ = spritePart("workingItem4");
    bubble_ = part("workingItem1/Bubble");
    addSteps();
}

// The soap lathers her up to 240; the comb takes the first old-hair node down to 20 with the
// rest of the old hair, as the new style comes.
void GamePlayScenceHairStyling::addCustomer(const std::string& lather,
                                            const std::vector<std::string>& oldHair,
                                            const std::string& newStyle, eng::Timeline* scissors) {
    // The names must hold at least one old-hair node, since the first becomes the combing target
    // without a check for an empty list.
    RubDef lathering(part(lather), Rub::Apply, "sounds/soaprub.mp3");
    lathering.doneOnReaching = true;
    RubDef combing(part(oldHair.front()), Rub::Remove, "sounds/comb-sound.mp3");
    // Starts at 1 because the front node is already the target: three names give one target and
    // two nodes alongside.
    for (size_t i = 1; i < oldHair.size(); ++i) {
        combing.alongside.push_back(part(oldHair[i]));
    }
    combing.appearing = {part(newStyle)};
    combing.doneOnReaching = true;
    customers_.push_back({lathering, combing, scissors});
}

void GamePlayScenceHairStyling::startIntro() {
    playEffect("sounds/HairStylingstart.mp3", false);
    then({{3.0f, [this] { mainTimeline()->play("GirlComeOnseat", false); }},
          {1.0f, [this] { mainTimeline()->play("PopUpOut", false); }},
          {2.5f,
           [this] {
               explode();
               mainTimeline()->play("soapOnHand", false);
           }},
          {0.6f, [this] {
               playEffect(kSoapReady, false);
               showInHand();
               arm("first soap");
           }}});
    runIdleLoop(girls_[0].node, girls_[0].timeline, 1.0f, {{0.5f, "ThingFallen"}, {2.0f, ""}});
    for (const AnimatedNode& customer : {girls_[1], girls_[2]}) {
        runIdleLoop(customer.node, customer.timeline, 1.0f, {{0.5f, "BreathAni"}, {2.3f, ""}});
    }
}

// Shows whatever picture the sprite last got, so the texture has to be set before this is called.
void GamePlayScenceHairStyling::showInHand() {
    inHand_->setVisible(true);
}

// Customers count from 1: customer 2 with "scissors" reads row 1, column 2 and gives "second
// scissors". The names are literals, so the views stay valid inside the steps.
std::string_view GamePlayScenceHairStyling::stepName(int customer, std::string_view tool) {
    static constexpr std::string_view kTools[] = {"soap", "shower", "scissors", "comb"};
    static constexpr std::string_view kNames[kCustomerCount][4] = {
        {"first soap", "first shower", "first scissors", "first comb"},
        {"second soap", "second shower", "second scissors", "second comb"},
    };
    for (size_t index = 0; index < 4; ++index) {
        if (kTools[index] == tool) {
            return kNames[customer - 1][index];
        }
    }
    // An unknown tool comes back unchanged, as a view of the caller's own text.
    return tool;
}

// --- the steps --------------------------------------------------------------------------------

// A hidden tool at the stylist's hand still counts by its box.
void GamePlayScenceHairStyling::addSteps() {
    std::vector<Step> steps;
    for (int customer = 1; customer <= kCustomerCount; ++customer) {
        steps.push_back(soapStep(customer));
        steps.push_back(showerStep(customer));
        steps.push_back(scissorsStep(customer));
        steps.push_back(combStep(customer));
    }
    setSteps(std::move(steps));
}

Step GamePlayScenceHairStyling::soapStep(int customer) {
    // Both customers' soap steps drag the same node; the customer number picks the lathering rub,
    // the animation that follows and the step names.
    return {.name = stepName(customer, "soap"),
            .gesture = Gesture::Rub,
            .target = workingItems_[0],
            .sound = kSelection,
            .work =
                [this] {
                    // The free soap takes over from the arm sprite, so one soap is seen at a time.
                    pickUp(soap_);
                    soap_->setVisible(true);
                    inHand_->setVisible(false);
                },
            .over = dummy_,
            .rubbing = customers_[customer - 1].lathering,
            .whileCarried = [this](bool isOver) { bubble_->setVisible(isOver); },
            .done =
                [this] {
                    // The bubble otherwise changes only while the soap is carried, so a soap
                    // released over the head would keep it showing.
                    bubble_->setVisible(false);
                    sendHome(soap_, kSoapOnCounter);
                },
            .letGo =
                [this] {
                    // An early release puts everything back as it was before the touch: the soap
                    // returns to the hand, is hidden there, and the arm sprite shows again, ready
                    // for another try.
                    bubble_->setVisible(false);
                    sendHome(soap_, kSoapAtHand, [this] { takeInHand(soap_); });
                },
            .then = {{1.0f,
                      [this, customer] {
                          // The arm sprite has been hidden since the soap was picked up, so the
                          // change to scissors isn't seen. The animation started here loops until
                          // the shower step stops it.
                          explode();
                          inHand_->setTexture("scissor.png");
                          playEffect("sounds/showerstr.mp3", false);
                          mainTimeline()->play(customer == 1 ? "WorkingAni2" : "ShowerAni", true);
                      }}},
            .arms = {stepName(customer, "shower")}};
}

// The first customer's scissors come with the stylist's animation, the second's fly to her hand.
Step GamePlayScenceHairStyling::showerStep(int customer) {
    Step step{.name = stepName(customer, "shower"),
              .target = workingItems_[1],
              .sound = kSelection,
              .work =
                  [this, customer] {
                      // The looping stylist is halted first, then the shower runs while the lather
                      // raised by the soap rub fades.
                      stopAt(mainTimeline(), kShowerStopFrame);
                      startWorking(workingItems_[1], showerTimeline_, "sounds/showerrubb.mp3");
                      fadeOut(lather(customer), 2.5f, 0.5f);
                  },
              .arms = {stepName(customer, "scissors")}};
    auto rinsed = [this] { doneWorking(workingItems_[1]); };
    if (customer == 1) {
        // The scissors are in hand after 3.7 + 0.5 + 0.6 = 4.8 seconds; the second customer's
        // flight takes just as long.
        step.then = {{3.7f, rinsed},
                     {0.5f, [this] { mainTimeline()->play("ScissorOnHand", false); }},
                     {0.6f, [this] {
                          playEffect(kCuttingReady, false);
                          showInHand();
                      }}};
    } else {
        step.then = {
            {3.7f, rinsed},
            {0.5f, [this] { moveTo(workingItems_[2], kScissorsAtHand, kHandOverSeconds); }},
            {kHandOverSeconds, [this] {
                 // The flight is over by now, so the flown scissors vanish and the arm sprite,
                 // given its scissors picture by the soap step, appears in their place.
                 playEffect(kCuttingReady, false);
                 takeInHand(workingItems_[2]);
             }}};
    }
    return step;
}

Step GamePlayScenceHairStyling::scissorsStep(int customer) {
    Step step{.name = stepName(customer, "scissors"),
              .target = workingItems_[2],
              .sound = kSelection,
              .work =
                  [this, customer] {
                      // Hiding comes before the texture change, or the scissors would be seen
                      // turning into a comb.
                      inHand_->setVisible(false);
                      inHand_->setTexture("comb1.png");
                      customers_[customer - 1].scissorTimeline->play("ShowerAni", false);
                      // Loops with no end of its own; the cut beat six seconds later silences it.
                      playEffect("sounds/scissor-loop.mp3", true);
                  },
              .arms = {stepName(customer, "comb")}};
    // Shared by both customers, apart from the closing sound: it plays here for the first, and
    // half a second later, as the comb takes off, for the second.
    auto cut = [this, customer] {
        // Must come before the closing sound, which it would otherwise cut off too.
        stopAllEffect();
        explode();
        // The second customer's scissors were hidden at the stylist's hand, so they are both moved
        // and shown again.
        workingItems_[2]->setPosition(kScissorsOnCounter);
        workingItems_[2]->setVisible(true);
        if (customer == 1) {
            playEffect(kCutDone, false);
        }
    };
    if (customer == 1) {
        step.then = {{6.0f, cut},
                     {0.5f, [this] { mainTimeline()->play("CombOnHand", false); }},
                     {0.6f, [this] { showInHand(); }}};
    } else {
        step.then = {{6.0f, cut},
                     {0.5f,
                      [this] {
                          playEffect(kCutDone, false);
                          moveTo(comb_, kCombAtHand, kHandOverSeconds);
                      }},
                     {kHandOverSeconds, [this] { takeInHand(comb_); }}};
    }
    return step;
}

// The second customer's hint goes once her old hair is down to its limit.
Step GamePlayScenceHairStyling::combStep(int customer) {
    const RubDef& combing = customers_[customer - 1].combing;
    Step step{.name = stepName(customer, "comb"),
              .gesture = Gesture::Rub,
              .target = workingItems_[3],
              .sound = kSelection,
              .work =
                  [this] {
                      // holdComb here is paired with layDownComb in both endings, done and letGo.
                      pickUp(comb_);
                      comb_->setVisible(true);
                      holdComb(comb_);
                      inHand_->setVisible(false);
                      showHandHint();
                  },
              .over = dummy_,
              .rubbing = combing,
              .whileCarried =
                  [this, customer, oldHair = combing.target](bool isOver) {
                      if (isOver && (customer == 1 || oldHair->opacity() > kRubRemovedOpacity)) {
                          hideHandHint();
                      }
                  },
              .done =
                  [this] {
                      layDownComb(comb_);
                      sendHome(comb_, kCombOnCounter);
                  },
              .letGo =
                  [this] {
                      // The hint raised on pick-up goes with the release, and the next pick-up
                      // raises it again.
                      hideHandHint();
                      layDownComb(comb_);
                      sendHome(comb_, kCombAtHand, [this] { takeInHand(comb_); });
                  },
              .then = styledBeats(customer)};
    // This link joins the two chains; the second comb leaves the list empty.
    if (customer == 1) {
        step.arms = {stepName(2, "soap")};
    }
    return step;
}

// The first customer's new style, then the second customer comes and the soap flies to the
// stylist's hand; after the second's the task book ticks.
std::vector<GamePlayScene::Beat> GamePlayScenceHairStyling::styledBeats(int customer) {
    auto styled = [this] {
        explode();
        inHand_->setTexture("soap.png");
    };
    if (customer == 2) {
        // The stage ticks at 0.5 seconds and the level completes 4.1 later, 4.6 after the combing.
        return {{0.5f,
                 [this, styled] {
                     styled();
                     tickStage(false);
                 }},
                {4.1f, [this] { levelCompleteStage(); }}};
    }
    // The soap is back in hand after 0.5 + 1.0 + 2.1 + 0.6 = 4.2 seconds. It flies from the
    // counter, where the first customer's soap step left it.
    return {{0.5f, styled},
            {1.0f,
             [this] {
                 mainTimeline()->play("GirlScondComing", false);
                 playEffect("sounds/scondGirlcome.mp3", false);
             }},
            {2.1f, [this] { moveTo(soap_, kSoapAtHand, kHandOverSeconds); }},
            {kHandOverSeconds, [this] {
                 playEffect(kSoapReady, false);
                 takeInHand(soap_);
             }}};
}

// Swaps a free tool for the arm sprite. The tool keeps its place at the hand, so the next step's
// touch still finds its box there.
void GamePlayScenceHairStyling::takeInHand(eng::Node* item) {
    item->setVisible(false);
    showInHand();
}

// For each customer: the soap rubbed over the head, the shower, the scissors and the comb, each
// as soon as a player can touch it.
std::string_view GamePlayScenceHairStyling::autoplaySteps() {
    // The step names must match those from stepName letter for letter. The closing wait of 4.8
    // seconds outlasts the 4.6 of the last beats.
    return R"(await first soap
shot hair-styling
step first soap
step first shower
wait 1.5
shot hair-styling-shower
step first scissors
wait 3
shot hair-styling-scissors
step first comb
wait 0.8
shot hair-styling-new-style
step second soap
step second shower
step second scissors
step second comb
wait 4.8
)";
}

std::vector<eng::Node*> GamePlayScenceHairStyling::oldHair(int customer) const {
    // Gives the nodes in the order they were passed to addCustomer, with the combing target first.
    const RubDef& combing = customers_[customer - 1].combing;
    std::vector<eng::Node*> hair{combing.target};
    hair.insert(hair.end(), combing.alongside.begin(), combing.alongside.end());
    return hair;
}
