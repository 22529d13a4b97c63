/*
 * Emits the `lifecycle` event ahead of the hook, so whatever the hook emits comes after it.
 */
#include "app_hooks.h"

#include "eng/event_sink.h"

namespace app {

void sendToBackground(AppHooks& hooks) {
    eng::EventSink::emit("lifecycle", {{"op", "background"}});
    hooks.didEnterBackground();
}

void bringToForeground(AppHooks& hooks) {
    eng::EventSink::emit("lifecycle", {{"op", "foreground"}});
    hooks.willEnterForeground();
}

}  // namespace app
