#include "shell/loadAd.h"

void loadAd::loadInterAd(eng::Layer* layer, eng::Menu* menu) {
    hostLayer_ = layer;
    hostMenu_ = menu;
    showImage();
}

void loadAd::showImage() {}

void loadAd::returnFromAD(eng::Node*, void*) {}

void loadAd::onCloseReturn(eng::Node*, void*) {}
