#pragma once
// Menus of image buttons. A Menu is a node whose MenuItem children are its buttons; it listens
// to touches itself (one one-by-one listener at scene-graph priority, so a menu drawn on top
// hears a touch first) and claims, and swallows, only a touch that begins on an item it can use:
// enabled, visible, in an enabled and visible menu. The item is selected while the finger is on
// it and activated when the finger is lifted over that same item; lifting it anywhere else, or a
// cancelled touch, activates nothing. A menu follows one touch at a time.
//
// Items are placed in the menu's coordinates with a centred anchor, so an item's position is the
// centre of its picture. The menu itself sits at (0, 0) until placed.

#include <functional>
#include <string_view>
#include <vector>

#include "eng/node.h"

namespace eng {

class EventListenerTouchOneByOne;
class Sprite;
class Touch;

class MenuItem : public Node {
  public:
    // The sender is the activated item.
    using Callback = std::function<void(Ref* sender)>;

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // A disabled item is not selected by a touch and never activated.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }

    // What a release over the item does: runs the callback when the item is enabled.
    void activate();
    virtual void setSelected(bool selected) { selected_ = selected; }

    MenuItem() = default;
    bool init(Callback callback);

  protected:
    ~MenuItem() override = default;

  private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// An item that shows its normal picture, or its selected one while it is pressed.
class MenuItemImage : public MenuItem {
  public:
    // Pictures by file name through the search paths; a missing picture gives an empty sprite
    // (already reported by the picture cache), so the item still exists.
    static MenuItemImage* create(std::string_view normalPicture, std::string_view selectedPicture,
                                 Callback callback);

    // The item takes the sprite as a child. One sprite may serve as both pictures.
    void setNormalImage(Sprite* image);
    void setSelectedImage(Sprite* image);
    Sprite* normalImage() const { return normal_; }
    Sprite* selectedImage() const { return selected_; }

    void setSelected(bool selected) override;

    MenuItemImage() = default;
    bool init(std::string_view normalPicture, std::string_view selectedPicture, Callback callback);

  protected:
    ~MenuItemImage() override = default;

  private:
    // Swaps `slot` for `image`, keeping a sprite that the other slot still shows.
    void replaceImage(Sprite*& slot, Sprite* other, Sprite* image);
    void showCurrentImage();

    Sprite* normal_ = nullptr;    // a child
    Sprite* selected_ = nullptr;  // a child, possibly the same sprite as normal_
};

class Menu : public Node {
  public:
    static Menu* create() { return createWithItems({}); }
    template <class... Items>
    static Menu* create(Items*... items) {
        return createWithItems({static_cast<MenuItem*>(items)...});
    }
    // Null entries are skipped.
    static Menu* createWithItems(const std::vector<MenuItem*>& items);

    void addItem(MenuItem* item) { addChild(item); }
    // A disabled menu claims no touch; a press already under way activates nothing.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    void onEnter() override;
    void onExit() override;

    Menu() = default;
    bool init(const std::vector<MenuItem*>& items);

  protected:
    ~Menu() override;

  private:
    bool canUseTouches();
    MenuItem* itemAt(const Touch& touch);
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled(Touch* touch);
    void releasePressedItem();

    EventListenerTouchOneByOne* listener_ = nullptr;  // retained
    WeakRef<MenuItem> pressed_;
    int touchId_ = -1;
    bool tracking_ = false;
    bool enabled_ = true;
};

}  // namespace eng
