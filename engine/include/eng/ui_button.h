#pragma once
// The button widget of layouts: a node showing a picture that reports every phase of a touch on
// it to one callback. A touch that begins inside the button's bounding box is the button's: it
// is claimed and swallowed, the callback hears Began, then Moved for every move, and Ended when
// the finger is lifted inside the box or Cancelled when it is lifted outside or the touch is
// cancelled. A button that is disabled, not touch-enabled or hidden (itself or an ancestor)
// takes no touch. While pressed inside, the button shows its pressed picture (when it has one);
// while disabled, its disabled picture (when it has one).

#include <functional>
#include <string>
#include <string_view>

#include "eng/node.h"

namespace eng {

class EventListenerTouchOneByOne;
class Sprite;
class Touch;

class UiButton : public Node {
  public:
    enum class TouchEventType { Began, Moved, Ended, Cancelled };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    // Pictures by file name through the search paths; "" for none. The content size is the
    // normal picture's until a size is set, which stretches the pictures to it.
    static UiButton* create(std::string_view normalPicture = {},
                            std::string_view pressedPicture = {},
                            std::string_view disabledPicture = {});

    void addTouchEventListener(TouchCallback callback) { callback_ = std::move(callback); }

    // Enabled: takes touches and shows the normal picture; disabled shows the disabled one.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Whether the button listens to touches at all, whatever it shows.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }
    // Pressed, with the finger inside the box.
    bool isHighlighted() const { return highlighted_; }

    const std::string& normalPicture() const { return normalPicture_; }
    Sprite* shownImage() const;

    void setContentSize(Size size) override;
    void onEnter() override;
    void onExit() override;

    UiButton() = default;
    bool init(std::string_view normalPicture, std::string_view pressedPicture,
              std::string_view disabledPicture);

  protected:
    ~UiButton() override;

  private:
    Sprite* makeImage(std::string_view picture);
    void fitImages();
    void showCurrentImage();
    void listen();
    void stopListening();
    bool accepts() const;
    bool hits(const Touch& touch) const;
    void report(TouchEventType type);
    void endPress(TouchEventType type);

    TouchCallback callback_;
    EventListenerTouchOneByOne* listener_ = nullptr;  // retained while registered
    Sprite* normal_ = nullptr;                        // children; null when not given
    Sprite* pressed_ = nullptr;
    Sprite* disabled_ = nullptr;
    std::string normalPicture_;
    int touchId_ = -1;
    bool tracking_ = false;
    bool highlighted_ = false;
    bool enabled_ = true;
    bool touchEnabled_ = true;
    bool swallow_ = true;
};

}  // namespace eng
