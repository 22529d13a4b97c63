#pragma once
// Pieces several shell screens put on themselves the same way.

namespace eng {
class Layer;
}

// The black strip just above the design area: when the banner squeezes the screen, the strip
// fills the band the banner leaves, instead of whatever the last frame left there.
void addBlackStrip(eng::Layer* screen);
