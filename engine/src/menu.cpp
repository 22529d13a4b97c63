/*
 * Turns touches into presses of menu items. Once entered, a Menu has a touch listener whose
 * handlers choose the topmost usable item, highlight it while the touch stays over it, and
 * activate it if the touch ends there. One touch is followed at a time: tracking_, touchId_ and
 * the weak pressed_ hold that state, and releasePressedItem returns it to idle. An image item
 * shows one of two child sprites according to its selected flag.
 */
#include "eng/menu.h"

#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/sprite.h"
#include "touch_targets.h"

namespace eng {

// --- MenuItem ---------------------------------------------------------------------------------

bool MenuItem::init(Callback callback) {
    callback_ = std::move(callback);
    setAnchorPoint({0.5f, 0.5f});
    // The visible parts of an item are its children, so opacity and colour have to cascade for a
    // fade or tint of the item to reach them.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled)
        setSelected(false);
}

void MenuItem::activate() {
    if (!enabled_ || !callback_)
        return;
    // The callback may remove the item or its whole scene; both stay alive until it returns.
    retain();
    // Runs a copy, so that assigning a new callback_ during the call does not destroy the function
    // being executed.
    Callback callback = callback_;
    callback(this);
    release();
}

// --- MenuItemImage ----------------------------------------------------------------------------

MenuItemImage* MenuItemImage::create(std::string_view normalPicture,
                                     std::string_view selectedPicture, Callback callback) {
    return eng::create<MenuItemImage>(normalPicture, selectedPicture, std::move(callback));
}

bool MenuItemImage::init(std::string_view normalPicture, std::string_view selectedPicture,
                         Callback callback) {
    if (!MenuItem::init(std::move(callback)))
        return false;
    setNormalImage(Sprite::create(normalPicture));
    setSelectedImage(selectedPicture.empty() ? nullptr : Sprite::create(selectedPicture));
    return true;
}

// Puts `image` into one slot while `other` is the sprite in the second slot. Both slots may hold
// the same sprite, which is then a child once: it is not removed while the other slot still uses
// it, and not added again when the other slot already brought it in.
void MenuItemImage::replaceImage(Sprite*& slot, Sprite* other, Sprite* image) {
    if (slot == image)
        return;
    if (slot != nullptr && slot != other)
        removeChild(slot);
    slot = image;
    if (image != nullptr && image != other) {
        image->setAnchorPoint({0.0f, 0.0f});
        image->setPosition(0.0f, 0.0f);
        addChild(image);
    }
}

void MenuItemImage::setNormalImage(Sprite* image) {
    replaceImage(normal_, selected_, image);
    // The size follows the normal image alone. Menu::itemAt tests the bounding box, so a larger
    // selected image does not widen the touch area.
    setContentSize(normal_ != nullptr ? normal_->contentSize() : Size{});
    showCurrentImage();
}

void MenuItemImage::setSelectedImage(Sprite* image) {
    replaceImage(selected_, normal_, image);
    showCurrentImage();
}

void MenuItemImage::setSelected(bool selected) {
    MenuItem::setSelected(selected);
    showCurrentImage();
}

void MenuItemImage::showCurrentImage() {
    // Without a selected image the normal one serves both states. Comparing each slot with `shown`
    // also works when both hold the same sprite: it is made visible twice and not hidden by the
    // second test.
    Sprite* shown = isSelected() && selected_ != nullptr ? selected_ : normal_;
    if (normal_ != nullptr)
        normal_->setVisible(normal_ == shown);
    if (selected_ != nullptr)
        selected_->setVisible(selected_ == shown);
}

// --- Menu -------------------------------------------------------------------------------------

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    return eng::create<Menu>(items);
}

bool Menu::init(const std::vector<MenuItem*>& items) {
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    for (MenuItem* item : items) {
        if (item != nullptr)
            addItem(item);
    }
    return true;
}

Menu::~Menu() {
    // The listener's handlers capture a raw `this`, so it must be out of the dispatcher before the
    // menu is gone.
    if (listener_ != nullptr) {
        if (listener_->isRegistered()) {
            Director::instance().eventDispatcher().removeEventListener(listener_);
        }
        listener_->release();
    }
}

void Menu::onEnter() {
    Node::onEnter();
    // Listeners can be taken away from outside (every listener is removed before some scene
    // changes), so a menu that enters again gets a new one.
    if (listener_ != nullptr && listener_->isRegistered())
        return;
    if (listener_ != nullptr)
        listener_->release();
    listener_ = EventListenerTouchOneByOne::create();
    // The menu's own reference keeps the listener valid after the dispatcher drops it, so
    // isRegistered() can still be asked on the next enter.
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* touch) { return touchBegan(touch); };
    listener_->onTouchMoved = [this](Touch* touch) { touchMoved(touch); };
    listener_->onTouchEnded = [this](Touch* touch) { touchEnded(touch); };
    listener_->onTouchCancelled = [this](Touch* touch) { touchCancelled(touch); };
    Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
}

void Menu::onExit() {
    // A press under way when the menu leaves is dropped without activating its item. The listener
    // stays; canUseTouches turns touches down while the menu is not running.
    releasePressedItem();
    Node::onExit();
}

void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Only the highlight goes here. The touch remains tracked until it ends, and touchEnded then
    // finds canUseTouches false if the menu is still disabled.
    if (!enabled && pressed_)
        pressed_.get()->setSelected(false);
}

bool Menu::canUseTouches() {
    return enabled_ && isRunning() && isShownWithAncestors(this);
}

MenuItem* Menu::itemAt(const Touch& touch) {
    // An item's bounding box is in its parent's space, which is this menu's, so the touch is
    // converted to the menu and not to each item.
    Vec2 local = convertToNodeSpace(touch.location());
    const std::vector<Node*>& items = children();
    // Topmost first: the item drawn last wins where items overlap.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item == nullptr || !item->isVisible() || !item->isEnabled())
            continue;
        if (item->boundingBox().containsPoint(local))
            return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    // A second finger is turned down while the first is tracked, so touchId_ and pressed_ describe
    // the same touch until it ends.
    if (tracking_ || !canUseTouches())
        return false;
    MenuItem* item = itemAt(*touch);
    if (item == nullptr)
        return false;
    tracking_ = true;
    touchId_ = touch->id();
    pressed_ = WeakRef<MenuItem>(item);
    item->setSelected(true);
    return true;
}

void Menu::touchMoved(Touch* touch) {
    MenuItem* item = pressed_.get();
    if (!tracking_ || touch->id() != touchId_ || item == nullptr)
        return;
    // Sliding off the item removes the highlight and sliding back restores it; another usable item
    // lying on top at that point counts as off.
    item->setSelected(canUseTouches() && itemAt(*touch) == item);
}

void Menu::touchEnded(Touch* touch) {
    if (!tracking_ || touch->id() != touchId_)
        return;
    MenuItem* item = pressed_.get();
    // Decided before releasePressedItem clears the state. The callback comes last, when the menu
    // is already idle, because it may open another scene or remove this menu.
    bool activates = item != nullptr && canUseTouches() && itemAt(*touch) == item;
    releasePressedItem();
    if (activates)
        item->activate();
}

void Menu::touchCancelled(Touch* touch) {
    if (tracking_ && touch->id() == touchId_)
        releasePressedItem();
}

void Menu::releasePressedItem() {
    if (MenuItem* item = pressed_.get())
        item->setSelected(false);
    pressed_ = WeakRef<MenuItem>();
    tracking_ = false;
    touchId_ = -1;
}

}  // namespace eng
