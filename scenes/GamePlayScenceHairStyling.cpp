/*
 * Leads two customers through soap, shower, scissors and comb as one chain: a finished step clears
 * its armed flag and queues timed beats, the last of which arms the next step. Touches enter
 * through onStepTouchBegan, which picks the armed step; moves feed soapRub and combRub, and a
 * release sends an unfinished tool back to the stylist. Both customers share the same tool nodes,
 * the same contact area (dummy_) and the in-hand sprite, so a customer number passed from step to
 * step picks the flags and the hair. The in-hand texture is changed while that sprite is hidden,
 * one step before it is needed.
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
// Showering stops the looping main timeline at this frame.
constexpr int kShowerStopFrame = 210;
// Used both as the length of a tool's move to the stylist and as the delay of the beat after it,
// so the tool is armed just as it arrives. Change the two uses together.
constexpr float kHandOverSeconds = 0.6f;

}  // namespace

void GamePlayScenceHairStyling::loadParts() {
    loadHandHint("Hand", "HandAni1.csb");
    dummy_ = part("dummy");
    girls_[0] = animatedPart("Girl1", "Girl1HairStylling.csb");
    girls_[1] = loadGirl("Girl2");
    girls_[2] = loadGirl("Girl3");
    // Girl 3's face hangs below a BodyBone, which the other two do not have, so her path is
    // longer.
    addPupil(girls_[0].node, "Main/faceBone/lenBone/len");
    addPupil(girls_[1].node, "Main/faceBone/lenBone/len");
    addPupil(girls_[2].node, "Main/BodyBone/faceBone/lenBone/len");
    // This sprite hangs on girl 1's arm bones and so follows her animation. It stands in for the
    // tool she holds until the player picks the real one up.
    inHand_ = spritePart("Girl1/Main/LeftArmBonTop/LeftArmBonCenter/LeftArmBonDown/soap");
    inHand_->setVisible(false);

    const std::string hair3 = "Girl3/Main/BodyBone/faceBone/HairBone/";
    // The order of these two calls gives the customers their numbers: girl 3 goes in first and
    // becomes customer 1, girl 2 becomes customer 2. Swapping them would make the steps work on
    // the wrong head.
    addCustomer(hair3 + "Spa", {hair3 + "hairfull1", hair3 + "hairfull2", hair3 + "hairfull3"},
                hair3 + "hairfull4", loadPart("ScissorBg1", "HairCuttingScissor1.csb"));
    const std::string hair2 = "Girl2/Main/faceBone/HairBone/";
    addCustomer(
        hair2 + "Spa1",
        {hair2 + "hairfull1", hair2 + "hairfull2", "Girl2/Main/faceBone/HairLutBone/Hiarlut1"},
        hair2 + "hairfull3", loadPart("ScissorBg2", "HairCuttingScissor2.csb"));
    showerTimeline_ = loadPart("Showerbg", "HairShower.csb");

    // The slots are fixed by number: 0 is the soap, 1 the shower, 2 the scissors and 3 the comb.
    // The touch table relies on this.
    for (int number = 1; number <= kWorkingItemCount; ++number) {
        workingItems_[number - 1] = part(numbered("workingItem", number));
    }
    // The soap and the comb are also kept as sprites, under the names of slots 0 and 3, because
    // the rubbing code drags them directly.
    soap_ = spritePart("workingItem1");
    comb_ = spritePart("workingItem4");
    bubble_ = part("workingItem1/Bubble");
}

// The soap lathers her up to 240; the comb takes the first old-hair node down to 20 with the
// rest of the old hair, as the new style comes.
void GamePlayScenceHairStyling::addCustomer(const std::string& lather,
                                            const std::vector<std::string>& oldHair,
                                            const std::string& newStyle, eng::Timeline* scissors) {
    RubDef lathering(part(lather), Rub::Apply, "sounds/soaprub.mp3");
    lathering.doneOnReaching = true;
    // The first old-hair node is the one whose opacity measures the progress, so oldHair must not
    // be empty. The loop below starts at 1 because node 0 is already the target.
    RubDef combing(part(oldHair.front()), Rub::Remove, "sounds/comb-sound.mp3");
    for (size_t i = 1; i < oldHair.size(); ++i) {
        combing.alongside.push_back(part(oldHair[i]));
    }
    // newStyle() reads the front of this list, so it must hold a node.
    combing.appearing = {part(newStyle)};
    combing.doneOnReaching = true;
    // The position in customers_ is the customer's number less one, the same index the flag arrays
    // use.
    customers_.push_back({lathering, combing, scissors});
}

void GamePlayScenceHairStyling::startIntro() {
    playEffect("sounds/HairStylingstart.mp3", false);
    // The delays add up, each counted from the beat before: 3.0 + 1.0 + 2.5 + 0.6 puts the arming
    // of the soap at 7.1 seconds. Until then no flag is set and taps on the tools do nothing.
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
               soapArmed[0] = true;
           }}});
    runIdleLoop(girls_[0].node, girls_[0].timeline, 1.0f, {{0.5f, "ThingFallen"}, {2.0f, ""}});
    for (const AnimatedNode& customer : {girls_[1], girls_[2]}) {
        runIdleLoop(customer.node, customer.timeline, 1.0f, {{0.5f, "BreathAni"}, {2.3f, ""}});
    }
}

void GamePlayScenceHairStyling::showInHand() {
    inHand_->setVisible(true);
}

// --- taps -------------------------------------------------------------------------------------

// A hidden tool at the stylist's hand still counts by its box.
void GamePlayScenceHairStyling::onStepTouchBegan(eng::Vec2 point) {
    // Both customers' entries point at the same node, so the flag alone tells whose step a tap
    // starts. The chain keeps at most one of these eight flags set at a time, which is why the
    // order of the rows does not decide between steps.
    firstHit(point,
             {{&soapArmed[0], workingItems_[0], [this] { pickUpSoapStep(1); }},
              {&soapArmed[1], workingItems_[0], [this] { pickUpSoapStep(2); }},
              {&showerArmed[0], workingItems_[1], [this] { showerStep(1); }},
              {&showerArmed[1], workingItems_[1], [this] { showerStep(2); }},
              {&scissorsArmed[0], workingItems_[2], [this] { scissorsStep(1); }},
              {&scissorsArmed[1], workingItems_[2], [this] { scissorsStep(2); }},
              {&combArmed[0], workingItems_[3], [this] { pickUpCombStep(1); }},
              {&combArmed[1], workingItems_[3], [this] { pickUpCombStep(2); }}},
             kSelection);
}

// Swaps the picture on the arm for the real soap and starts the drag. soapArmed stays set until
// the lather is complete, so a soap dropped halfway can be picked up again.
void GamePlayScenceHairStyling::pickUpSoapStep(int customer) {
    pickUp(soap_);
    soap_->setVisible(true);
    inHand_->setVisible(false);
    soapDragging[customer - 1] = true;
}

void GamePlayScenceHairStyling::showerStep(int customer) {
    // soapDone left the main timeline looping; this ends that loop before the shower's own work
    // begins.
    stopAt(mainTimeline(), kShowerStopFrame);
    startWorking(workingItems_[1], showerTimeline_, "sounds/showerrubb.mp3");
    fadeOut(lather(customer), 2.5f, 0.5f);
    // Cleared at once so that a second tap cannot start the rinse and its beats again.
    showerArmed[customer - 1] = false;
    auto rinsed = [this] { doneWorking(workingItems_[1]); };
    // For customer 1 the main timeline brings the scissors; for customer 2 the node itself is
    // moved to the hand and then hidden behind the arm's picture. Both chains arm the scissors
    // after 3.7 + 0.5 + 0.6 = 4.8 seconds.
    if (customer == 1) {
        then({{3.7f, rinsed},
              {0.5f, [this] { mainTimeline()->play("ScissorOnHand", false); }},
              {0.6f, [this] {
                   playEffect(kCuttingReady, false);
                   showInHand();
                   scissorsArmed[0] = true;
               }}});
    } else {
        then({{3.7f, rinsed},
              {0.5f, [this] { moveTo(workingItems_[2], kScissorsAtHand, kHandOverSeconds); }},
              {kHandOverSeconds, [this] {
                   playEffect(kCuttingReady, false);
                   takeInHand(workingItems_[2]);
                   scissorsArmed[1] = true;
               }}});
    }
}

void GamePlayScenceHairStyling::scissorsStep(int customer) {
    inHand_->setVisible(false);
    // Changed while the sprite is hidden, so the next showInHand() already shows the comb.
    inHand_->setTexture("comb1.png");
    customers_[customer - 1].scissorTimeline->play("ShowerAni", false);
    // This sound loops until the cut beat stops it six seconds later.
    playEffect("sounds/scissor-loop.mp3", true);
    scissorsArmed[customer - 1] = false;
    auto cut = [this, customer] {
        // Stops every effect, so it has to come before the sound that announces the finished cut.
        stopAllEffect();
        explode();
        // takeInHand() hid the scissors at the stylist's hand in the second round; here they are
        // put on the counter and shown again.
        workingItems_[2]->setPosition(kScissorsOnCounter);
        workingItems_[2]->setVisible(true);
        // Customer 2 hears this sound half a second later, together with the comb's move.
        if (customer == 1) {
            playEffect(kCutDone, false);
        }
    };
    if (customer == 1) {
        then({{6.0f, cut},
              {0.5f, [this] { mainTimeline()->play("CombOnHand", false); }},
              {0.6f, [this] {
                   showInHand();
                   combArmed[0] = true;
               }}});
    } else {
        then({{6.0f, cut},
              {0.5f,
               [this] {
                   playEffect(kCutDone, false);
                   moveTo(comb_, kCombAtHand, kHandOverSeconds);
               }},
              {kHandOverSeconds, [this] {
                   takeInHand(comb_);
                   combArmed[1] = true;
               }}});
    }
}

void GamePlayScenceHairStyling::pickUpCombStep(int customer) {
    pickUp(comb_);
    comb_->setVisible(true);
    // Paired with layDownComb(), which both ways out of the drag call: combDone() when the hair is
    // finished and onStepTouchEnded() when it is not.
    holdComb(comb_);
    inHand_->setVisible(false);
    showHandHint();
    combDragging[customer - 1] = true;
}

// The hidden node stays where it is, so its box goes on catching the tap while the player sees the
// tool on the stylist's arm.
void GamePlayScenceHairStyling::takeInHand(eng::Node* item) {
    item->setVisible(false);
    showInHand();
}

// --- drags ------------------------------------------------------------------------------------

void GamePlayScenceHairStyling::onStepTouchMoved(eng::Vec2 point) {
    // Both calls return at once unless their own drag is on, so a move with no tool held changes
    // nothing.
    for (int customer = 1; customer <= kCustomerCount; ++customer) {
        soapRub(customer, point);
        combRub(customer, point);
    }
}

void GamePlayScenceHairStyling::soapRub(int customer, eng::Vec2 point) {
    if (!soapDragging[customer - 1]) {
        return;
    }
    dragTo(soap_, point);
    const bool over = overlaps(soap_, dummy_);
    // The bubbles show just while the soap touches the head; the soap itself follows the finger
    // everywhere.
    bubble_->setVisible(over);
    if (!over) {
        return;
    }
    // The count is kept per customer and a drop does not clear it, so rubbing goes on from where
    // it stopped.
    if (rub(customers_[customer - 1].lathering, soapMoveCount[customer - 1])) {
        soapDone(customer);
    }
}

void GamePlayScenceHairStyling::soapDone(int customer) {
    bubble_->setVisible(false);
    stopAllEffect();
    settleRub(customers_[customer - 1].lathering);
    // The drag flag is cleared here while the finger may still be down. The later release then
    // finds no drag and does not send the finished soap back to the hand.
    soapArmed[customer - 1] = false;
    soapDragging[customer - 1] = false;
    sendHome(soap_, kSoapOnCounter);
    then({{1.0f, [this, customer] {
               explode();
               // The shower has no picture on the arm, so the hidden sprite is already prepared
               // for the scissors that follow it.
               inHand_->setTexture("scissor.png");
               playEffect("sounds/showerstr.mp3", false);
               showerArmed[customer - 1] = true;
               mainTimeline()->play(customer == 1 ? "WorkingAni2" : "ShowerAni", true);
           }}});
}

void GamePlayScenceHairStyling::combRub(int customer, eng::Vec2 point) {
    if (!combDragging[customer - 1]) {
        return;
    }
    dragTo(comb_, point);
    if (!overlaps(comb_, dummy_)) {
        return;
    }
    const RubDef& combing = customers_[customer - 1].combing;
    // Customer 1's hint goes at the first contact. Customer 2's goes on a contact while her old
    // hair is still above the removal limit, which a fresh 255 is.
    const bool working = combing.target->opacity() > kRubRemovedOpacity;
    if (customer == 1 || working) {
        hideHandHint();
    }
    if (rub(combing, combMoveCount)) {
        combDone(customer);
    }
}

void GamePlayScenceHairStyling::combDone(int customer) {
    // combMoveCount is shared by both customers, so it is handed over to be started again for the
    // next one. The lathering has a count for each customer and needs no such reset.
    finishRub(customers_[customer - 1].combing, combMoveCount);
    combArmed[customer - 1] = false;
    combDragging[customer - 1] = false;
    layDownComb(comb_);
    sendHome(comb_, kCombOnCounter);
    auto styled = [this] {
        explode();
        inHand_->setTexture("soap.png");
    };
    // After customer 1 the soap is brought back and armed for customer 2 at 0.5 + 1.0 + 2.1 + 0.6
    // = 4.2 seconds. After customer 2 the stage is ticked and, 4.1 seconds later, completed.
    if (customer == 1) {
        then({{0.5f, styled},
              {1.0f,
               [this] {
                   mainTimeline()->play("GirlScondComing", false);
                   playEffect("sounds/scondGirlcome.mp3", false);
               }},
              {2.1f, [this] { moveTo(soap_, kSoapAtHand, kHandOverSeconds); }},
              {kHandOverSeconds, [this] {
                   playEffect(kSoapReady, false);
                   takeInHand(soap_);
                   soapArmed[1] = true;
               }}});
    } else {
        then({{0.5f,
               [this, styled] {
                   styled();
                   tickStage(false);
               }},
              {4.1f, [this] { levelCompleteStage(); }}});
    }
}

// --- drops ------------------------------------------------------------------------------------

void GamePlayScenceHairStyling::onStepTouchEnded() {
    for (int customer = 1; customer <= kCustomerCount; ++customer) {
        if (soapDragging[customer - 1]) {
            bubble_->setVisible(false);
            soapDragging[customer - 1] = false;
            // An unfinished tool flies to the stylist's hand, not to the counter, and is replaced
            // by the picture on her arm once it lands. Its armed flag is still set, so the next
            // tap picks it up.
            sendHome(soap_, kSoapAtHand, [this] { takeInHand(soap_); });
        }
        if (combDragging[customer - 1]) {
            hideHandHint();
            combDragging[customer - 1] = false;
            layDownComb(comb_);
            sendHome(comb_, kCombAtHand, [this] { takeInHand(comb_); });
        }
    }
}

// For each customer: the soap rubbed over the head (240 moves lather it from nothing), the
// shower, the scissors and the comb (235 moves take the old hair from 255 to 20), each as soon
// as its step is armed.
std::string_view GamePlayScenceHairStyling::autoplaySteps() {
    // The waits are a little longer than the chains they follow, such as 7.2 for the intro's 7.1
    // seconds and 4.9 for the shower's 4.8. Lengthening a beat means lengthening the wait here
    // too, or the tap comes before its step is armed.
    return R"(wait 7.2
shot hair-styling
rub workingItem1 dummy 240
wait 1.2
tapnode workingItem2
wait 1.5
shot hair-styling-shower
wait 3.4
tapnode workingItem3
wait 3
shot hair-styling-scissors
wait 4.2
rub workingItem4 dummy 240
wait 0.8
shot hair-styling-new-style
wait 3.5
rub workingItem1 dummy 240
wait 1.2
tapnode workingItem2
wait 4.9
tapnode workingItem3
wait 7.2
rub workingItem4 dummy 240
wait 4.8
)";
}

std::vector<eng::Node*> GamePlayScenceHairStyling::oldHair(int customer) const {
    const RubDef& combing = customers_[customer - 1].combing;
    // The watched node comes first, then the others in the order addCustomer() was given them.
    std::vector<eng::Node*> hair{combing.target};
    hair.insert(hair.end(), combing.alongside.begin(), combing.alongside.end());
    return hair;
}
