/*
 * Works out the screen height in pixels afresh on each call from the director's view and design
 * size, storing nothing.
 */
#include "bridge/DeviceScreen.h"

#include "eng/director.h"

int deviceScreenHeightPixels() {
    eng::Director& director = eng::Director::instance();
    const eng::View* view = director.view();
    if (view == nullptr) {
        return 0;
    }
    const float designHeightPixels = director.winSize().height * director.contentScaleFactor();
    return static_cast<int>(view->scaleY() * designHeightPixels);
}
