/*
 * Shows one of up to three pictures and turns the touch of a single finger into Began, Moved,
 * Ended or Cancelled reports to a callback. Touch handlers and setters change the enabled,
 * highlighted and tracking flags, and showCurrentImage then makes the matching picture visible. A
 * listener is made once the button is running with touch enabled. Its handlers capture the button,
 * so stopListening has to run before the button is gone.
 */
#include "eng/ui_button.h"

#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/sprite.h"
#include "touch_targets.h"

namespace eng {

UiButton* UiButton::create(std::string_view normalPicture, std::string_view pressedPicture,
                           std::string_view disabledPicture) {
    return eng::create<UiButton>(normalPicture, pressedPicture, disabledPicture);
}

bool UiButton::init(std::string_view normalPicture, std::string_view pressedPicture,
                    std::string_view disabledPicture) {
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    normalPicture_ = normalPicture;
    normal_ = makeImage(normalPicture);
    pressed_ = makeImage(pressedPicture);
    disabled_ = makeImage(disabledPicture);
    Node::setContentSize(normal_ != nullptr ? normal_->contentSize() : Size{});
    fitImages();
    showCurrentImage();
    return true;
}

UiButton::~UiButton() {
    stopListening();
}

// Returns null for an empty name or a sprite that cannot be created; the methods that walk the
// pictures skip null ones.
Sprite* UiButton::makeImage(std::string_view picture) {
    if (picture.empty())
        return nullptr;
    Sprite* image = Sprite::create(picture);
    if (image == nullptr)
        return nullptr;
    image->setAnchorPoint({0.0f, 0.0f});
    addChild(image);
    return image;
}

void UiButton::setContentSize(Size size) {
    Node::setContentSize(size);
    fitImages();
}

// Every picture fills the button's box, so what is seen is what can be touched.
void UiButton::fitImages() {
    const Size box = contentSize();
    for (Sprite* image : {normal_, pressed_, disabled_}) {
        if (image == nullptr)
            continue;
        const Size picture = image->contentSize();
        // A 100 by 40 picture in a 200 by 40 box is scaled by 2 and 1. A zero side keeps scale 1,
        // which avoids a division by zero.
        image->setScale(picture.width > 0 ? box.width / picture.width : 1.0f,
                        picture.height > 0 ? box.height / picture.height : 1.0f);
    }
}

// Disabled wins over pressed, and a missing picture falls back to the normal one. That may be null
// too, and then every picture is hidden.
Sprite* UiButton::shownImage() const {
    if (!enabled_ && disabled_ != nullptr)
        return disabled_;
    if (highlighted_ && pressed_ != nullptr)
        return pressed_;
    return normal_;
}

void UiButton::showCurrentImage() {
    Sprite* shown = shownImage();
    for (Sprite* image : {normal_, pressed_, disabled_}) {
        if (image != nullptr)
            image->setVisible(image == shown);
    }
}

// tracking_ is kept: a finger already down still reports its moves, but accepts() now fails, so
// lifting it gives Cancelled unless the button is enabled again first.
void UiButton::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled)
        highlighted_ = false;
    showCurrentImage();
}

void UiButton::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    if (!enabled) {
        stopListening();
        // The press is forgotten without a report, so the callback gets no Cancelled here.
        tracking_ = highlighted_ = false;
        showCurrentImage();
    } else if (isRunning()) {
        listen();
    }
}

void UiButton::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (listener_ != nullptr)
        listener_->setSwallowTouches(swallow);
}

void UiButton::onEnter() {
    Node::onEnter();
    if (touchEnabled_)
        listen();
}

void UiButton::onExit() {
    tracking_ = highlighted_ = false;
    showCurrentImage();
    Node::onExit();
}

void UiButton::listen() {
    // Every listener may be removed from outside; a button that enters again listens anew.
    if (listener_ != nullptr && listener_->isRegistered())
        return;
    stopListening();
    listener_ = EventListenerTouchOneByOne::create();
    // This reference keeps listener_ valid even after an outside removal; stopListening gives it
    // back.
    listener_->retain();
    listener_->setSwallowTouches(swallow_);
    listener_->onTouchBegan = [this](Touch* touch) {
        // A second finger is refused while one is tracked.
        if (tracking_ || !accepts() || !hits(*touch))
            return false;
        tracking_ = highlighted_ = true;
        touchId_ = touch->id();
        showCurrentImage();
        report(TouchEventType::Began);
        return true;
    };
    listener_->onTouchMoved = [this](Touch* touch) {
        if (!tracking_ || touch->id() != touchId_)
            return;
        // Sliding off the button removes the highlight but not the tracking, so sliding back
        // lights it again.
        highlighted_ = accepts() && hits(*touch);
        showCurrentImage();
        report(TouchEventType::Moved);
    };
    listener_->onTouchEnded = [this](Touch* touch) {
        if (!tracking_ || touch->id() != touchId_)
            return;
        endPress(accepts() && hits(*touch) ? TouchEventType::Ended : TouchEventType::Cancelled);
    };
    listener_->onTouchCancelled = [this](Touch* touch) {
        if (tracking_ && touch->id() == touchId_)
            endPress(TouchEventType::Cancelled);
    };
    Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
}

void UiButton::stopListening() {
    if (listener_ == nullptr)
        return;
    if (listener_->isRegistered()) {
        Director::instance().eventDispatcher().removeEventListener(listener_);
    }
    listener_->release();
    listener_ = nullptr;
}

bool UiButton::accepts() const {
    return enabled_ && touchEnabled_ && isRunning() && isShownWithAncestors(this);
}

bool UiButton::hits(const Touch& touch) const {
    // The bounding box is in the parent's space, so the touch is converted to that space and not
    // to the button's own.
    const Vec2 point =
        parent() != nullptr ? parent()->convertToNodeSpace(touch.location()) : touch.location();
    return boundingBox().containsPoint(point);
}

void UiButton::endPress(TouchEventType type) {
    // The state is reset before the report, because the callback may destroy the button or start
    // something new on it.
    tracking_ = highlighted_ = false;
    touchId_ = -1;
    showCurrentImage();
    report(type);
}

void UiButton::report(TouchEventType type) {
    if (!callback_)
        return;
    // The callback may take the button, or its whole scene, away.
    retain();
    // A copy is called, so the callback may replace callback_ while it is running.
    TouchCallback callback = callback_;
    callback(this, type);
    release();
}

}  // namespace eng
