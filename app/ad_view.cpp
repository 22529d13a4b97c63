/*
 * Draws the ad pictures over a frame and claims presses while the full-frame ad shows. Both entry
 * points ask JavaSide afresh what is showing, so no visibility is remembered between calls. The
 * sprites they share sit in one tree, built on first use; drawOver places and scales them from the
 * current design resolution and then visits and renders the tree. takePress positions the close
 * button itself, so a press is judged correctly even before a first draw or after a resize.
 */
#include "ad_view.h"

#include "bridge/BannerSqueeze.h"
#include "bridge/JavaSide.h"
#include "eng/director.h"
#include "eng/node.h"
#include "eng/renderer.h"
#include "eng/sprite.h"

namespace app {

namespace {

constexpr float kCloseMargin = 16.0f;

struct AdTree {
    eng::Node* root = nullptr;
    eng::Sprite* banner = nullptr;
    eng::Sprite* card = nullptr;
    eng::Sprite* close = nullptr;
};

// Built once and kept for the run; never part of a scene.
AdTree& adTree() {
    static AdTree tree = [] {
        AdTree built;
        built.root = eng::Node::create();
        // No scene holds the root, so this reference is what keeps it alive for the static tree.
        built.root->retain();
        built.banner = eng::Sprite::create("Desktop/banner.png");
        // Anchored at its top left corner: placed at the design height, the strip hangs down from
        // the top edge.
        built.banner->setAnchorPoint({0.0f, 1.0f});
        built.root->addChild(built.banner, 0);
        built.card = eng::Sprite::create("Desktop/interstitial.png");
        built.card->setAnchorPoint({0.0f, 0.0f});
        built.root->addChild(built.card, 1);
        built.close = eng::Sprite::create("Desktop/close.png");
        built.close->setAnchorPoint({1.0f, 1.0f});
        built.root->addChild(built.close, 2);
        return built;
    }();
    return tree;
}

// Stretches `sprite` to `size` design units.
void stretch(eng::Sprite* sprite, eng::Size size) {
    const eng::Size content = sprite->contentSize();
    // A picture without a size would mean a division by zero; its scale is left as it was.
    if (content.width > 0.0f && content.height > 0.0f) {
        sprite->setScale(size.width / content.width, size.height / content.height);
    }
}

}  // namespace

void AdView::drawOver(eng::Renderer& renderer) {
    const bool bannerVisible = JavaSide::isBannerVisible();
    const bool cardShown = JavaSide::isInterstitialShowing();
    const eng::View* view = eng::Director::instance().view();
    if ((!bannerVisible && !cardShown) || view == nullptr || view->scaleY() <= 0.0f) {
        return;
    }
    const eng::Size design = view->designResolution();
    AdTree& tree = adTree();
    tree.banner->setVisible(bannerVisible);
    tree.banner->setPosition(0.0f, design.height);
    // The strip covers the room the screens were squeezed by: measured against the screen
    // height of that squeeze, it stretches with the design area when the window is resized.
    const int squeezedHeight = lastSqueezedScreenHeightPixels();
    // With a squeeze height of 1200 pixels and a design height of 600 units this is 2 pixels per
    // unit, so a banner of 100 pixels becomes a strip of 50 units.
    const float pixelsPerUnit =
        squeezedHeight > 0 ? float(squeezedHeight) / design.height : view->scaleY();
    stretch(tree.banner,
            {design.width, static_cast<float>(JavaSide::bannerHeightPixels()) / pixelsPerUnit});
    tree.card->setVisible(cardShown);
    stretch(tree.card, design);
    tree.close->setVisible(cardShown);
    // The anchor is the button's top right corner, so that corner lies one margin in from both
    // edges.
    tree.close->setPosition(design.width - kCloseMargin, design.height - kCloseMargin);
    tree.root->visit(renderer, eng::AffineTransform::identity());
    renderer.render();
}

bool AdView::takePress(eng::Vec2 viewPoint) {
    const eng::View* view = eng::Director::instance().view();
    if (view == nullptr || !JavaSide::isInterstitialShowing()) {
        return false;
    }
    AdTree& tree = adTree();
    tree.close->setPosition(view->designResolution().width - kCloseMargin,
                            view->designResolution().height - kCloseMargin);
    if (tree.close->boundingBox().containsPoint(view->viewToDesign(viewPoint))) {
        JavaSide::closeInterstitial();
    }
    return true;
}

}  // namespace app
