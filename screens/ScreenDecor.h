#pragma once
// Pieces several shell screens put on themselves the same way.

namespace eng {
class Layer;
class Menu;
class Node;
}  // namespace eng

// The exit dialog of the device's back key over the screen, at z-order 100; `menu` is the
// screen's button menu, disabled while the dialog is open.
void addExitDialog(eng::Layer* screen, eng::Menu* menu);

// The black strip just above the design area: when the banner squeezes the screen, the strip
// fills the band the banner leaves, instead of whatever the last frame left there.
void addBlackStrip(eng::Layer* screen);

// A capture that failed: says so in the log and, for a few seconds, over the middle of
// `screen`, so that a player who tapped a camera or save knows the photo is not kept.
void showPhotoNotSaved(eng::Node* screen);
