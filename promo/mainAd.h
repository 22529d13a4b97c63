#pragma once
// The main menu's promotion layer, built anew at every entry of the main menu and added over it:
// the ad popup (a promoted app's picture with a cross), the new-apps picture cycling through
// four promoted apps, the privacy button with its popup, and the main menu's own exit dialog
// on the back key.
//
// What it shows follows the rules texts and picture flags the promotion downloads left in the
// settings store, read once when the layer is built: a picture that arrives while the menu is
// shown is used from the next entry on. Before showing any promotion the layer checks that the
// promotion server still answers; without rules or without an answer it shows the privacy
// popup instead. Every store link goes through the application-id check.
//
//   mainAd* promotions = mainAd::createmainAd(nullptr, mainMenu);
//   mainMenu->addChild(promotions, 30);
//
// Its touch handler never claims a touch, so the screen below hears every touch too; the
// scene-touch gate, which this layer closes around its popups, keeps that screen quiet then.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "promo/RulesParser.h"
#include "shell/ScreenFactory.h"
#include "shell/loadAd.h"

namespace eng {
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class HttpClient;
class Layer;
class Menu;
class Node;
class Sprite;
class Timeline;
class Touch;
struct HttpResponse;
}  // namespace eng

class mainAd : public loadAd {
  public:
    static constexpr int kIconSize = 150;
    static constexpr int kNewAppCount = 4;

    // `menu` (may be null) is disabled while the exit dialog is open; `layer` is the screen the
    // layer is built for, unsqueezed around the exit dialog.
    static mainAd* createmainAd(eng::Menu* menu, eng::Layer* layer) {
        return makeScreen<mainAd>(menu, layer);
    }

    mainAd() = default;
    ~mainAd() override;
    using loadAd::init;
    virtual bool init(eng::Menu* menu, eng::Layer* layer);

    // The privacy popup, shown when there are no promotions to show.
    void loadDefault();
    // The promotion server answered (or not) the main rules request: shows the promotions.
    void onHttpRequestCompleted(eng::HttpClient* client, const eng::HttpResponse& response);
    // Forever, every 0.7 s: the next cell of the new-apps picture.
    void animateNewApps();
    // The plain exit dialog.
    void loadDefault2();
    // The promotion server answered (or not) the exit rules request: the exit dialog with the
    // promoted apps, or the plain one.
    void onHttpRequestCompleted2(eng::HttpClient* client, const eng::HttpResponse& response);

    bool onTouchBegan(eng::Touch* touch);
    // Engine key codes 6 (the device's back key) and 7; other keys are ignored.
    void onKeyReleased(int keyCode);

    // --- what the layer is showing, for tests and the automation ---------------------------------
    eng::Node* layout() const { return layout_; }
    eng::Timeline* layoutTimeline() const { return timeline_; }
    eng::Sprite* adPicture() const { return adPicture_; }
    eng::Node* adCross() const { return adCross_; }
    eng::Sprite* newAppsPicture() const { return newAppsPicture_; }
    eng::Node* privacyButton() const { return privacyButton_; }
    eng::Node* privacyCross() const { return privacyCross_; }
    eng::Node* privacyLink() const { return privacyLink_; }
    eng::Node* privacyOk() const { return privacyOk_; }
    int newAppIndex() const { return newAppIndex_; }
    bool isPrivacyShown() const { return privacyShown_; }
    bool isExitOpen() const { return exitOpen_; }
    bool firstSwitch() const { return firstSwitch_; }
    bool secondSwitch() const { return secondSwitch_; }
    // Null until one of the exit dialog's layouts is built.
    eng::Node* exitLayout() const { return exitLayout_; }
    eng::Timeline* exitTimeline() const { return exitTimeline_; }
    eng::Node* exitButton(const char* name) const;
    eng::Sprite* exitApp(int index) const { return exitApps_[index]; }
    int iconRow() const { return iconRow_; }

  private:
    void lookUpLayoutNodes();
    void sendRulesRequest(std::string_view path, bool exitRules);
    // loadDefault's steps, also taken when the stored rules have gone by the time of the answer.
    void bringInPrivacyPopup();
    void showNewAppsPicture(const std::string& picturePath);
    void showNewAppCell(int cell);
    // The privacy button stays hidden only with the first switch off and the second on.
    void showPrivacyButtonUnlessPolicyOnly();
    void playLayoutAnimation(const char* name);
    void playExitAnimation(const char* name);
    void setMenuEnabled(bool enabled);
    // On this layer: after `delay` seconds, `then`.
    void runAfter(float delay, std::function<void()> then);

    void closeAdPopup();
    void closePrivacyPopup();
    void openStorePage(const std::string& appId);

    // The touch handler's tests, in order; each returns whether it matched.
    bool touchAdCross(eng::Vec2 location);
    bool touchAdPicture(eng::Vec2 location);
    bool touchNewApps(eng::Vec2 location);
    bool touchPrivacyButton(eng::Vec2 location);
    bool touchPrivacyClose(eng::Vec2 location);
    bool touchPrivacyLink(eng::Vec2 location);
    void touchExitButtons(eng::Vec2 location);

    void buildExitLayout(const char* file);
    void registerBackKey();
    void chooseIconRow();
    void openExitDialog();
    void closeExitDialog();
    // What the dialog's buttons share: the dialog slides out and the menu takes touches again
    // 0.5 s later. `afterUnsqueeze` runs at once, right after the screen's scale is reset;
    // `beforeWait` on the next frame, at the start of the 0.5 s.
    void leaveExitDialog(std::function<void()> afterUnsqueeze, std::function<void()> beforeWait);

    eng::Layer* layer_ = nullptr;
    eng::Menu* menu_ = nullptr;
    eng::EventListenerTouchOneByOne* touchListener_ = nullptr;
    eng::Node* layout_ = nullptr;
    eng::Timeline* timeline_ = nullptr;
    eng::Sprite* adPicture_ = nullptr;
    eng::Node* adCross_ = nullptr;
    eng::Sprite* newAppsPicture_ = nullptr;
    eng::Node* newAppsFrame_ = nullptr;
    eng::Node* privacyButton_ = nullptr;
    eng::Node* privacyCross_ = nullptr;
    eng::Node* privacyLink_ = nullptr;
    eng::Node* privacyOk_ = nullptr;

    bool exitOpen_ = false;
    bool firstSwitch_ = false;
    bool secondSwitch_ = true;
    bool firstBackUsed_ = false;
    bool secondBackPending_ = true;
    bool exitPictureReady_ = false;
    bool adPictureReady_ = false;
    bool newAppsPictureReady_ = false;
    bool privacyShown_ = false;
    int newAppIndex_ = 0;
    int iconSize_ = kIconSize;
    int useCase_ = 0;
    int loadTime_ = 0;
    int showDelay_ = 0;
    std::string mainRulesText_;
    std::string exitRulesText_;
    rules::MainRules mainRules_;

    // The main menu's exit dialog.
    eng::Node* exitLayout_ = nullptr;
    eng::Timeline* exitTimeline_ = nullptr;
    eng::Node* exitText_ = nullptr;
    eng::Node* exitYes_ = nullptr;
    eng::Node* exitNo_ = nullptr;
    eng::Node* exitRate_ = nullptr;
    std::array<eng::Sprite*, 2> exitApps_ = {};
    eng::EventListenerKeyboard* keyListener_ = nullptr;
    rules::ExitRules exitRules_;
    int iconRow_ = 0;
    bool onMainMenu_ = false;
    bool overlayUp_ = false;
};
