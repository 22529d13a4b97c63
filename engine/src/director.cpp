#include "eng/director.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "eng/background_work.h"
#include "eng/event_dispatcher.h"
#include "eng/event_sink.h"
#include "eng/log.h"
#include "eng/network_activity.h"
#include "eng/particle_system.h"
#include "eng/platform.h"
#include "eng/ref.h"
#include "eng/renderer.h"
#include "eng/scene.h"
#include "eng/scheduler.h"
#include "eng/sprite.h"
#include "eng/texture.h"
#include "eng/texture_cache.h"

namespace eng {

// --- View -------------------------------------------------------------------------------------

void View::setDesignResolution(Size design, ResolutionPolicy policy) {
    if (design.width <= 0 || design.height <= 0) {
        logf("View::setDesignResolution: %g x %g is not a size; the design area stays %g x %g",
             design.width, design.height, design_.width, design_.height);
        return;
    }
    design_ = design;
    policy_ = policy;
}

float View::scaleX() const {
    return frameSize_.width / design_.width;
}

float View::scaleY() const {
    return frameSize_.height / design_.height;
}

Vec2 View::viewToDesign(Vec2 viewPoint) const {
    return {viewPoint.x / scaleX(), (frameSize_.height - viewPoint.y) / scaleY()};
}

Vec2 View::designToView(Vec2 designPoint) const {
    return {designPoint.x * scaleX(), frameSize_.height - designPoint.y * scaleY()};
}

// --- Director ---------------------------------------------------------------------------------

struct Director::Impl {
    Scheduler scheduler;
    ActionManager actions;
    EventDispatcher events;

    std::vector<std::function<void()>> afterDraw;
    std::function<void()> answerPump;

    // The scene being replaced, drawn darkening through the first half of the fade.
    Scene* outgoing = nullptr;
    bool fading = false;
    double fadeSeconds = 0.0;
    double fadeElapsed = 0.0;
    // The frame during which the fade began; it first advances on the frame after.
    uint64_t fadeStartFrame = 0;
    // The scene faded from was let go this frame: its memory is free at the frame's end.
    bool screenLeft = false;
    // Every picture the incoming scene shows is in the driver: the frames still showing the
    // outgoing scene have nothing more to upload for it.
    bool incomingUploaded = true;
};

namespace {

// A sixth of a frame of wall time a frame for uploading pictures decoded ahead.
constexpr double kPrefetchUploadSeconds = 1.0 / 180.0;
// A quarter of a frame a frame for the incoming scene's pictures, while the fade still shows
// the outgoing one: its first frame then draws what is in the driver already.
constexpr double kIncomingUploadSeconds = 1.0 / 120.0;

using UploadClock = std::chrono::steady_clock;

UploadClock::time_point afterSeconds(double seconds) {
    return UploadClock::now() + std::chrono::duration_cast<UploadClock::duration>(
                                    std::chrono::duration<double>(seconds));
}

Texture* pictureOf(Node* node) {
    if (auto* sprite = dynamic_cast<Sprite*>(node))
        return sprite->texture();
    if (auto* emitter = dynamic_cast<ParticleSystem*>(node))
        return emitter->texture();
    return nullptr;
}

// Uploads the pictures of the visible nodes below `root` that are not in the driver yet, until
// `until` has passed (at least one). True when none is left. Hidden branches are left alone: a
// picture only tested for its pixels keeps its CPU copy that way.
bool uploadShownPictures(Node* root, UploadClock::time_point until) {
    std::vector<Node*> pending{root};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (!node->isVisible())
            continue;
        Texture* picture = pictureOf(node);
        if (picture != nullptr && !picture->isUploaded()) {
            picture->glName();
            if (UploadClock::now() >= until)
                return false;
        }
        const std::vector<Node*>& children = node->children();
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return true;
}

// Work handed over by other threads. It lives outside Impl, which reset() replaces, so a worker
// posting at that moment never touches a destroyed queue.
struct PostedWork {
    std::mutex mutex;
    std::vector<std::function<void()>> queue;
};

PostedWork& postedWork() {
    static PostedWork* work = new PostedWork();
    return *work;
}

std::unique_ptr<View> defaultView() {
    auto view = std::make_unique<View>("headless", Size{960, 640});
    view->setDesignResolution({960, 640}, ResolutionPolicy::ExactFit);
    return view;
}
}  // namespace

Director::Director() : impl_(std::make_unique<Impl>()), view_(defaultView()) {}

Director::~Director() = default;

Director& Director::instance() {
    // Never destroyed: nodes released during exit still reach their scheduler and dispatcher.
    static Director* director = new Director();
    return *director;
}

void Director::reset() {
    Director& d = instance();
    // What was handed to the worker belongs to the run that ends here.
    BackgroundWork::drain();
    d.finishFade(false);
    if (d.running_ != nullptr) {
        Scene* scene = d.running_;
        d.running_ = nullptr;
        if (scene->isRunning())
            scene->onExit();
        scene->cleanup();
        scene->release();
    }
    // Pictures held for a screen that will not come now.
    TextureCache::instance().dropPrefetched();
    AutoreleasePool::drain();
    {
        std::lock_guard lock(postedWork().mutex);
        postedWork().queue.clear();
    }
    // Nodes still alive elsewhere reach the fresh services when they go.
    d.impl_ = std::make_unique<Impl>();
    d.view_ = defaultView();
    d.viewGiven_ = false;
    d.renderer_ = nullptr;
    d.interval_ = 1.0 / 30.0;
    d.time_ = 0.0;
    d.frame_ = 0;
    d.animating_ = true;
    d.ended_ = false;
    d.exitStatus_ = 0;
    d.displayStats_ = false;
    d.drawRequested_ = false;
    d.drawEveryFrame_ = false;
    d.settlesTransfers_ = false;
    // And what leaving the scene handed over (a last settings write) is done when reset returns.
    BackgroundWork::drain();
}

Scheduler& Director::scheduler() {
    return impl_->scheduler;
}

ActionManager& Director::actionManager() {
    return impl_->actions;
}

EventDispatcher& Director::eventDispatcher() {
    return impl_->events;
}

// --- scenes -----------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (scene == nullptr) {
        log("Director::runWithScene: the scene is null; nothing runs");
        return;
    }
    if (running_ != nullptr) {
        log("Director::runWithScene: a scene runs already; it is replaced without a fade");
        replaceScene(scene, 0.0f);
        return;
    }
    scene->retain();
    running_ = scene;
    EventSink::emit("scene", {{"op", "run"}, {"fade", 0.0}});
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene, float fadeSeconds) {
    if (scene == nullptr) {
        log("Director::replaceScene: the scene is null; the running scene stays");
        return;
    }
    if (running_ == nullptr) {
        runWithScene(scene);
        return;
    }
    if (scene == running_) {
        log("Director::replaceScene: the scene is the running one; nothing changes");
        return;
    }
    // A fade still running ends here: its scene becomes the one that fades out.
    finishFade(false);
    // The new scene is built: pictures decoded ahead that it did not take were for another.
    TextureCache::instance().dropPrefetched();
    EventSink::emit("scene", {{"op", "replace"}, {"fade", static_cast<double>(fadeSeconds)}});

    Scene* old = running_;
    old->onExit();
    old->cleanup();
    // Kept for drawing until the darkest moment; the caller may be running inside it, so it is
    // let go through the pool, never freed on the spot.
    impl_->outgoing = old;

    scene->retain();
    running_ = scene;
    impl_->fading = true;
    impl_->fadeSeconds = std::max(0.0f, fadeSeconds);
    impl_->fadeElapsed = 0.0;
    impl_->fadeStartFrame = frame_;
    impl_->incomingUploaded = false;
    scene->onEnter();
    if (impl_->fadeSeconds <= kTimeEpsilon)
        finishFade(true);
}

void Director::dropOutgoing(bool now) {
    if (impl_->outgoing == nullptr)
        return;
    Scene* outgoing = impl_->outgoing;
    impl_->outgoing = nullptr;
    impl_->screenLeft = true;
    if (now)
        outgoing->release();
    else
        outgoing->autorelease();
}

void Director::finishFade(bool notify) {
    dropOutgoing(false);
    if (!impl_->fading)
        return;
    impl_->fading = false;
    if (notify && running_ != nullptr)
        running_->onEnterTransitionDidFinish();
}

void Director::advanceFade(double dt) {
    if (!impl_->fading || impl_->fadeStartFrame == frame_)
        return;
    impl_->fadeElapsed += dt;
    // At the darkest moment the new scene is drawn for the first time and its pictures reach
    // the driver; the old scene goes just before, so the pictures only it held are gone from
    // the driver by then. Nothing of the old scene runs now: the director itself lets it go.
    if (impl_->fadeElapsed * 2.0 + kTimeEpsilon >= impl_->fadeSeconds)
        dropOutgoing(true);
    if (impl_->fadeElapsed + kTimeEpsilon >= impl_->fadeSeconds)
        finishFade(true);
}

bool Director::isInTransition() const {
    return impl_->fading;
}

Scene* Director::shownScene() const {
    return impl_->outgoing != nullptr ? impl_->outgoing : running_;
}

float Director::fadeDarkness() const {
    if (!impl_->fading || impl_->fadeSeconds <= 0.0)
        return 0.0f;
    double progress = std::clamp(impl_->fadeElapsed / impl_->fadeSeconds, 0.0, 1.0);
    return static_cast<float>(progress < 0.5 ? progress * 2.0 : 2.0 - progress * 2.0);
}

// --- view -------------------------------------------------------------------------------------

void Director::setView(std::unique_ptr<View> view) {
    viewGiven_ = view != nullptr;
    view_ = viewGiven_ ? std::move(view) : defaultView();
}

Size Director::winSize() const {
    return view_->designResolution();
}

Size Director::visibleSize() const {
    return view_->designResolution();
}

Vec2 Director::visibleOrigin() const {
    return {0.0f, 0.0f};
}

// --- time -------------------------------------------------------------------------------------

void Director::stepFrame() {
    // What the last frame handed to the worker reports back in that frame's time.
    BackgroundWork::settle();
    ++frame_;
    time_ += interval_;
    // From here on, whatever starts takes its first step on the next frame.
    impl_->actions.beginFrame();
    impl_->scheduler.beginFrame();
    // 1.
    impl_->events.flushQueuedInput();
    // 2.
    pickUp();

    if (animating_) {
        float dt = static_cast<float>(interval_);
        // 3. The fade comes last: what its end starts (onEnterTransitionDidFinish) takes its
        // first step on the next frame, so "1 s after the fade ended" is exactly 30 frames.
        impl_->actions.update(dt);
        impl_->scheduler.update(dt);
        advanceFade(interval_);
        // 4. and 5.
        bool pixelsNeeded = drawEveryFrame_ || drawRequested_ || !impl_->afterDraw.empty();
        if (pixelsNeeded) {
            drawRequested_ = false;
            drawScene();
            std::vector<std::function<void()>> afterDraw;
            std::function<void()> answerPump;
            afterDraw.swap(impl_->afterDraw);
            for (auto& work : afterDraw)
                work();
        }
    }
    // 6.
    AutoreleasePool::drain();
    if (impl_->screenLeft) {
        impl_->screenLeft = false;
        // The last screen's nodes and pictures are gone; the pages they leave free go back to
        // the system on the worker, so one play after another keeps to the same memory, and so
        // do the code pages the last screen's work touched.
        BackgroundWork::postChore([] {
            releaseFreeHeap();
            releaseCleanFilePages();
        });
    }
}

void Director::pickUp() {
    if (settlesTransfers_)
        NetworkActivity::waitUntilIdle();
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(postedWork().mutex);
        posted.swap(postedWork().queue);
    }
    for (auto& work : posted)
        work();
    if (impl_->answerPump) {
        // A copy: the pump may replace itself.
        std::function<void()> pump = impl_->answerPump;
        pump();
    }
}

void Director::stepFrames(int count) {
    for (int i = 0; i < count; ++i)
        stepFrame();
}

void Director::stepSeconds(double seconds) {
    if (seconds <= 0.0)
        return;
    // Whole frames, rounded up, with room for the float noise of a decimal number of seconds.
    stepFrames(static_cast<int>(std::ceil(seconds / interval_ - kTimeEpsilon)));
}

void Director::end(int status) {
    ended_ = true;
    exitStatus_ = status;
}

// --- services ---------------------------------------------------------------------------------

void Director::postToEngineThread(std::function<void()> work) {
    std::lock_guard lock(postedWork().mutex);
    postedWork().queue.push_back(std::move(work));
}

void Director::setAnswerPump(std::function<void()> pump) {
    impl_->answerPump = std::move(pump);
}

void Director::afterNextDraw(std::function<void()> work) {
    impl_->afterDraw.push_back(std::move(work));
}

void Director::drawScene() {
    if (renderer_ == nullptr)
        return;
    renderer_->renderFrame(shownScene(), fadeDarkness());
    if (impl_->outgoing != nullptr && running_ != nullptr && !impl_->incomingUploaded)
        impl_->incomingUploaded =
            uploadShownPictures(running_, afterSeconds(kIncomingUploadSeconds));
    // Pictures decoded ahead for the screen to come reach the driver a few a frame, while the
    // context is current, so the frame that builds that screen does not upload them all.
    TextureCache& textures = TextureCache::instance();
    if (textures.prefetchedCount() > 0)
        textures.uploadPrefetched(kPrefetchUploadSeconds);
}

}  // namespace eng
