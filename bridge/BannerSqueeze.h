#pragma once
// The banner squeeze: every screen that shows the banner squeezes its layer vertically so the
// banner's strip at the top stays free, and undoes it while something covers the screen. The
// squeeze and its undoing, the arithmetic behind them and the strip the host draws all live
// here, so that the squeeze changes in one place.

namespace eng {
class Node;
}

// The device screen's height in pixels as the banner arithmetic uses it: the view's vertical
// scale factor times the design height in pixels, in single precision, truncated toward zero.
// 0 when there is no view yet.
int deviceScreenHeightPixels();

// The banner arithmetic of the stored banner height ("adData"), written to the log as "ad size
// form java %f", "device scene height %d" and "scale of scene %f". The banner-height reply logs
// it when the height arrives and every squeeze repeats it, so both read the same lines.
struct BannerSqueeze {
    int screenHeightPixels = 0;
    // 1 - "adData" / screen height, in single precision.
    float scale = 1.0f;
};
BannerSqueeze logBannerSqueeze();

// Shows the banner ("showAd") and squeezes `layer` by the banner arithmetic, anchored at its
// bottom edge. Without a layer or a screen (no view yet) only the message and the log lines go.
void squeezeForBanner(eng::Node* layer);

// Hides the banner ("hideAd") and gives `layer` (may be null) the whole screen again.
void undoBannerSqueeze(eng::Node* layer);

// Gives `layer` the whole screen again and leaves the banner as it is: a photo of the screen,
// a popup that covers it.
void unsqueezeKeepingBanner(eng::Node* layer);

// The screen height in pixels the last banner arithmetic used (0 before the first): the room
// the squeezed screens keep for the banner, and so the strip the host draws, is the banner's
// height against that height, however the window has been resized since.
int lastSqueezedScreenHeightPixels();
