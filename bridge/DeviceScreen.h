#pragma once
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

// The screen height in pixels the last banner arithmetic used (0 before the first): the room
// the squeezed screens keep for the banner is the banner's height against that height, however
// the window has been resized since.
int lastSqueezedScreenHeightPixels();
