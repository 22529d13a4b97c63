#include "shell/loadBanner.h"

void loadBanner::loadBannerAd(eng::Layer*) {}

void loadBanner::setSceneScale(eng::Layer*) {}

void loadBanner::setScale() {}

void loadBanner::returnFromBanner(eng::Node*, void*) {}
