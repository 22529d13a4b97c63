#pragma once
// The exit dialog on the device's back key: the first press slides in a dialog asking whether to
// leave the game, a second press (or "no") slides it out, "yes" ends the application. When the
// exit picture has arrived and the promotion server answers, it is the promotion exit dialog,
// with a rate button and two promoted apps' icons that open their store pages.
//
// Lifecycle: built with touches ignored and no layout → the default or the promotion layout
// built, closed → open and closed by the back key and the buttons, until the scene goes or
// "yes" ends the application. The back key does nothing until a layout is built.

#include <functional>
#include <string>
#include <string_view>

#include "promo/RulesParser.h"
#include "shell/loadAd.h"

namespace eng {
class EventListenerKeyboard;
class HttpClient;
class Menu;
class Sprite;
class Timeline;
class Touch;
struct HttpResponse;
}  // namespace eng

class exitMenu : public loadAd {
  public:
    // Builds the dialog for `layer` (whose banner squeeze and touch gate it handles); `menu`,
    // if any, is disabled while the dialog is open. Autoreleased; none when init fails.
    static exitMenu* createExitMenu(eng::Menu* menu, eng::Layer* layer);
    bool init(eng::Menu* menu, eng::Layer* layer);
    ~exitMenu() override;

    void loadDefault();
    // The dialog's own request to the promotion server: only its answer counts, not its body.
    void onHttpRequestCompleted(eng::HttpClient* client, const eng::HttpResponse& response);

    void onKeyPressed(int keyCode);
    // Never claims the touch, so it still reaches the scene's own listeners.
    bool onTouchBegan(eng::Touch* touch);

    void onEnter() override;
    void onExit() override;

    bool isOpen() const { return open_; }
    bool isPromotion() const { return rateButton_ != nullptr; }
    int iconRow() const { return iconRow_; }
    eng::Node* textNode() const { return textNode_; }

    static constexpr std::string_view kOwnPackageId = "net.tavvik.Quillmarr";

  private:
    void buildLayout(std::string_view file, bool promotion);
    void registerKeyListener();
    void pickIconRow();
    void openDialog();
    // `buttonStep` runs as step 4 of the closing steps; may be empty.
    void closeDialog(const std::function<void()>& buttonStep);
    // On the main menu, or while the loading overlay is up, the banner stays hidden and the
    // layer unsqueezed whatever the squeeze before did.
    void keepBannerHiddenIfCovered();
    void openAppStorePage(int column);

    eng::Layer* layer_ = nullptr;
    eng::Node* noButton_ = nullptr;
    eng::Node* yesButton_ = nullptr;
    eng::Node* rateButton_ = nullptr;
    eng::Node* textNode_ = nullptr;
    eng::Sprite* firstAppPicture_ = nullptr;
    eng::Sprite* secondAppPicture_ = nullptr;
    eng::Menu* menu_ = nullptr;
    eng::EventListenerKeyboard* keyListener_ = nullptr;
    eng::Node* layout_ = nullptr;
    eng::Timeline* timeline_ = nullptr;
    bool open_ = false;
    bool onMainMenu_ = false;
    bool overlayUp_ = false;
    bool pictureReady_ = false;
    bool touchesIgnored_ = true;
    int iconRow_ = 0;
    rules::ExitRules exitRules_;
};
