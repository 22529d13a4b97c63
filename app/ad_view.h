#pragma once
// What the ad network draws over the game on a device, drawn by the desktop window instead:
// the Java side's visible banner as a strip along the top edge and a shown interstitial as a
// card over the whole frame with a close button. Only the placeholder ads (--placeholder-ads)
// ever show; by default the Java side's network has nothing to show and nothing is drawn. Outside
// the game's scene, so screenshots of scripted runs and the game's own hit tests never see it.

#include "eng/math.h"

namespace eng {
class Renderer;
}

namespace app {

class AdView {
  public:
    // On top of the frame the renderer has just drawn; nothing when neither shows.
    static void drawOver(eng::Renderer& renderer);
    // While an interstitial shows it takes every press (device pixels, origin top left), so
    // the game sees none; a press on its close button closes it.
    static bool takePress(eng::Vec2 viewPoint);
};

}  // namespace app
