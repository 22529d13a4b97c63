#pragma once
// The two factories every screen class has, written once. A screen class declares
//   static Policy* create() { return makeScreen<Policy>(); }
//   static eng::Scene* createScene() { return makeScreenScene<Policy>(); }
// and screens that take arguments pass them on to their init.

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "eng/event_sink.h"
#include "eng/ref.h"
#include "eng/scene.h"

namespace screen_detail {

// The class name as written in its declaration ("Policy", "MainMenu"), without namespaces,
// for the `screen` event.
template <class Screen>
std::string className() {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(typeid(Screen).name(), nullptr, nullptr, &status), &std::free);
    const std::string name = status == 0 && readable ? readable.get() : typeid(Screen).name();
    const size_t scope = name.rfind("::");
    return scope == std::string::npos ? name : name.substr(scope + 2);
}

}  // namespace screen_detail

enum class SceneKind { Plain, WithPhysics };

// Builds the screen (bases first, then its init with `args`) and hands it back autoreleased;
// null, with the object destroyed, when its init reports failure. The `screen` event, naming
// the screen `reportedName`, comes between the two, when the construction side effects have
// happened.
template <class Screen, class... Args>
Screen* makeScreenReportedAs(std::string_view reportedName, Args&&... args) {
    Screen* screen = new (std::nothrow) Screen();
    if (screen == nullptr) {
        return nullptr;
    }
    eng::EventSink::emit("screen", {{"name", reportedName}});
    if (!screen->init(std::forward<Args>(args)...)) {
        screen->release();
        return nullptr;
    }
    screen->autorelease();
    return screen;
}

// The same, reported under the screen's class name.
template <class Screen, class... Args>
Screen* makeScreen(Args&&... args) {
    return makeScreenReportedAs<Screen>(screen_detail::className<Screen>(),
                                        std::forward<Args>(args)...);
}

// A new scene with the screen as its only child at z-order 0. A screen that fails to build
// leaves the scene empty.
template <class Screen, SceneKind kind = SceneKind::Plain, class... Args>
eng::Scene* makeScreenScene(Args&&... args) {
    eng::Scene* scene =
        kind == SceneKind::WithPhysics ? eng::Scene::createWithPhysics() : eng::Scene::create();
    if (Screen* screen = makeScreen<Screen>(std::forward<Args>(args)...)) {
        scene->addChild(screen, 0);
    }
    return scene;
}
