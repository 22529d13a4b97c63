#pragma once
// The fourth gameplay scene: a stylist (girl 1) works on two customers in turn, first girl 3,
// then girl 2. For each the player lathers the hair with the soap (drag), rinses it with the
// shower (tap), cuts it with the scissors (tap) and combs it into its new style (drag). The tool
// the stylist holds shows on her arm (the in-hand item). Everything else is the frame
// (GamePlayScene).

#include <string>
#include <string_view>
#include <vector>

#include "scenes/GamePlayScene.h"

class GamePlayScenceHairStyling
    : public GamePlaySceneOf<GamePlayScenceHairStyling, GamePlaySceneId::HairStyling> {
  public:
    // The script that plays the scene by itself (see GamePlayScenes.h).
    static std::string_view autoplaySteps();

    // Customer 1 is girl 3, customer 2 is girl 2; the per-customer members are indexed by the
    // customer's number less one.
    static constexpr int kCustomerCount = 2;
    // The stylist (girl 1) and the two customers.
    static constexpr int kGirlCount = 3;
    static constexpr int kWorkingItemCount = 4;
    // Where the stylist holds her tools, and where the used ones lie on the counter.
    static constexpr eng::Vec2 kSoapAtHand{697.39f, 283.35f};
    static constexpr eng::Vec2 kScissorsAtHand{706.8f, 283.32f};
    static constexpr eng::Vec2 kCombAtHand{672.11f, 281.99f};
    static constexpr eng::Vec2 kSoapOnCounter{200.01f, 108.98f};
    static constexpr eng::Vec2 kScissorsOnCounter{568.53f, 106.41f};
    static constexpr eng::Vec2 kCombOnCounter{695.14f, 113.4f};

    // The steps, customer by customer: "first soap", "first shower", "first scissors", "first
    // comb", then "second soap" ... likewise; `tool` is "soap", "shower", "scissors" or "comb".
    static std::string_view stepName(int customer, std::string_view tool);

    eng::Node* workingItem(int number) const { return workingItems_[number - 1]; }
    eng::Node* girl(int number) const { return girls_[number - 1].node; }
    eng::Node* dummy() const { return dummy_; }
    eng::Sprite* inHandItem() const { return inHand_; }
    eng::Sprite* soap() const { return soap_; }
    eng::Sprite* comb() const { return comb_; }
    eng::Node* bubble() const { return bubble_; }
    // The customer's lather, old hair (the first of which the comb watches) and new style.
    eng::Node* lather(int customer) const { return customers_[customer - 1].lathering.target; }
    std::vector<eng::Node*> oldHair(int customer) const;
    eng::Node* newStyle(int customer) const {
        return customers_[customer - 1].combing.appearing.front();
    }
    eng::Timeline* showerTimeline() const { return showerTimeline_; }
    eng::Timeline* scissorTimeline(int customer) const {
        return customers_[customer - 1].scissorTimeline;
    }

  protected:
    void loadParts() override;
    void startIntro() override;

  private:
    struct Customer {
        RubDef lathering;
        // The first old-hair node, the others alongside it, the new style appearing.
        RubDef combing;
        eng::Timeline* scissorTimeline;
    };

    void addCustomer(const std::string& lather, const std::vector<std::string>& oldHair,
                     const std::string& newStyle, eng::Timeline* scissors);
    void addSteps();
    // The customer's four steps, each with its beats and the step they arm.
    Step soapStep(int customer);
    Step showerStep(int customer);
    Step scissorsStep(int customer);
    Step combStep(int customer);
    std::vector<Beat> styledBeats(int customer);
    void takeInHand(eng::Node* item);
    void showInHand();

    AnimatedNode girls_[kGirlCount] = {};
    eng::Node* workingItems_[kWorkingItemCount] = {};
    eng::Node* dummy_ = nullptr;
    eng::Sprite* inHand_ = nullptr;
    eng::Sprite* soap_ = nullptr;
    eng::Sprite* comb_ = nullptr;
    eng::Node* bubble_ = nullptr;
    eng::Timeline* showerTimeline_ = nullptr;
    std::vector<Customer> customers_;
};
