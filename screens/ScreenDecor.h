#pragma once
// Pieces several shell screens put on themselves the same way.

namespace eng {
class Layer;
class Menu;
}  // namespace eng

// The exit dialog of the device's back key over the screen, at z-order 100; `menu` is the
// screen's button menu, disabled while the dialog is open.
void addExitDialog(eng::Layer* screen, eng::Menu* menu);

// The black strip just above the design area: when the banner squeezes the screen, the strip
// fills the band the banner leaves, instead of whatever the last frame left there.
void addBlackStrip(eng::Layer* screen);
