#pragma once
// The device screen's height in pixels as the banner arithmetic uses it: the view's vertical
// scale factor times the design height in pixels, in single precision, truncated toward zero.
// 0 when there is no view yet.
int deviceScreenHeightPixels();
