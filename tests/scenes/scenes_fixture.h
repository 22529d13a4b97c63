#pragma once
// A clean engine for every gameplay scene test: a fresh director on a 960 x 640 screen, headless
// audio, the generated asset tree on the game's search paths, a settings store of its own with
// the launch defaults, the gameplay scenes registered and a recorder of every event. Touches go
// in as the host sends them: queued in view pixels and delivered by the next frame.

#include <gtest/gtest.h>
#include <jansson.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "eng/audio.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/event_sink.h"
#include "eng/file_utils.h"
#include "eng/layout.h"
#include "eng/platform.h"
#include "eng/ref.h"
#include "eng/scene.h"
#include "eng/settings_store.h"
#include "eng/sprite.h"
#include "eng/texture_cache.h"
#include "scenes/GamePlayScene.h"
#include "scenes/GamePlayScenes.h"
#include "scenes/ItemGrid.h"
#include "screens/LevelUp.h"
#include "settings/SettingsKeys.h"
#include "shell/GameSceneRegistry.h"
#include "support/game_stage.h"

// A point of the screen where no scene under test has anything to touch.
inline constexpr eng::Vec2 kNothing{900, 250};

class ScenesTest : public ::testing::Test {
  public:
    void SetUp() override {
        char pattern[] = "/tmp/scenes-test-XXXXXX";
        dataDir_ = mkdtemp(pattern);
        testing_support::stageFreshLaunch(dataDir_);
        GameSceneRegistry::clear();
        registerGamePlayScenes();
        eng::seedRandom(7);
        recorder_ = std::make_unique<eng::EventRecorder>();
    }

    void TearDown() override {
        frameWatchers_.clear();
        recorder_.reset();
        testing_support::leaveStage();
        std::filesystem::remove_all(dataDir_);
    }

    // Runs the scene at once and hands back its layer, which stays alive as long as it runs.
    template <class SceneClass>
    SceneClass* start() {
        eng::Director::instance().runWithScene(SceneClass::createScene());
        return runningScreen<SceneClass>();
    }

    template <class T>
    static T* runningScreen() {
        eng::Scene* scene = eng::Director::instance().runningScene();
        if (scene == nullptr || scene->childCount() == 0) {
            return nullptr;
        }
        return dynamic_cast<T*>(scene->children()[0]);
    }

    // Every frame of a test goes through here, so that a watcher (BeatLog) sees each one.
    static void stepFrame() {
        eng::Director::instance().stepFrame();
        for (const std::function<void()>& watch : frameWatchers_) {
            watch();
        }
    }
    static void stepFrames(int count) {
        for (int i = 0; i < count; ++i) {
            stepFrame();
        }
    }
    static int64_t frame() { return int64_t(eng::Director::instance().frameIndex()); }
    // A delay of D seconds lasts exactly ceil(30 D) frames; a chain's beats add up their own.
    static int framesOf(double seconds) { return int(std::ceil(seconds * 30.0 - 1e-6)); }
    static int framesOf(std::initializer_list<double> beats) {
        int frames = 0;
        for (const double seconds : beats) {
            frames += framesOf(seconds);
        }
        return frames;
    }
    // Steps to the frame before `from + frames`, where `happened` must not hold yet, and on to
    // that frame, where it must; true when both held.
    static bool expectOnFrame(int64_t from, int frames, const std::function<bool()>& happened,
                              std::string_view what = "the beat") {
        const int64_t due = from + frames;
        if (frame() >= due) {
            ADD_FAILURE() << what << " is due on frame " << due << ", and frame " << frame()
                          << " has passed";
            return false;
        }
        stepFrames(int(due - 1 - frame()));
        const bool early = happened();
        EXPECT_FALSE(early) << what << " already on the frame before frame " << frames << " after "
                            << from;
        stepFrame();
        const bool onTime = happened();
        EXPECT_TRUE(onTime) << what << " not yet on frame " << frames << " after " << from;
        return !early && onTime;
    }
    // Steps frames until `reached` holds; the frames since `from`, or -1 after 400 frames.
    static int64_t framesUntil(int64_t from, const std::function<bool()>& reached) {
        for (int i = 0; i < 400 && !reached(); ++i) {
            stepFrame();
        }
        return reached() ? frame() - from : -1;
    }

    // The level-complete popup the scene has opened over itself, if any.
    static LevelUp* popupOf(GamePlayScene* scene) {
        for (eng::Node* child : scene->children()) {
            if (auto* popup = dynamic_cast<LevelUp*>(child)) {
                return popup;
            }
        }
        return nullptr;
    }

    // One finger, as the host queues it: view pixels, origin top left.
    static void queue(eng::TouchPhase phase, eng::Vec2 point) {
        eng::Director::instance().eventDispatcher().queueTouch(phase, 0, {point.x, 640 - point.y});
        stepFrame();
    }
    static void press(eng::Vec2 point) { queue(eng::TouchPhase::Began, point); }
    static void moveTo(eng::Vec2 point) { queue(eng::TouchPhase::Moved, point); }
    static void release(eng::Vec2 point) { queue(eng::TouchPhase::Ended, point); }
    static void tap(eng::Vec2 point) {
        press(point);
        release(point);
    }
    // The centre of the node's box, in world coordinates.
    static eng::Vec2 centre(eng::Node* node) {
        return node->parent()->convertToWorldSpace(node->boundingBox().center());
    }
    static void tap(eng::Node* node) { tap(centre(node)); }
    // A tap that hands back the frame of its press, which its step's beats count from.
    static int64_t tapAt(eng::Vec2 point) {
        press(point);
        const int64_t pressed = frame();
        release(point);
        return pressed;
    }
    static int64_t tapAt(eng::Node* node) { return tapAt(centre(node)); }
    // The centre of an item grid's slot; categories are numbered from 1.
    static eng::Vec2 itemCentre(const ItemGrid& grid, int category, int page, int slot) {
        return centre(grid.item(category - 1, page, slot));
    }
    // Rubs: the finger moves `moves` times 2 units left and right of the target's centre, as the
    // script's `rub` does.
    static void rubOn(eng::Node* target, int moves) {
        const eng::Vec2 middle = centre(target);
        for (int move = 0; move < moves; ++move) {
            moveTo({middle.x + (move % 2 == 0 ? -2.0f : 2.0f), middle.y});
        }
    }
    // Presses on `item`, moves the finger in `moves` even steps onto `target` and lets go there.
    static void dragOnto(eng::Node* item, eng::Node* target, int moves = 6) {
        const eng::Vec2 from = centre(item);
        const eng::Vec2 to = centre(target);
        press(from);
        for (int move = 1; move <= moves; ++move) {
            moveTo(from + (to - from) * (float(move) / float(moves)));
        }
        release(to);
    }

    // Plays the scene's steps before `name` as a player would, each once it is armed (a tap on
    // its target; a rub carried onto what it must meet and rubbed there until it is done, a rub
    // of several spots on each until a move counts nothing, then on the next), waits
    // until `name` is armed and forgets the events on the way, so the test sees only its own.
    void walkTo(GamePlayScene* scene, std::string_view name) {
        for (const std::string_view step : scene->stepNames()) {
            for (int wait = 0; wait < 3000 && !scene->step(step).armed; ++wait) {
                stepFrame();
            }
            ASSERT_TRUE(scene->step(step).armed) << step << " is never armed";
            if (step == name) {
                events().clear();
                return;
            }
            const StepState state = scene->step(step);
            if (state.gesture == Gesture::Tap) {
                tap(state.target);
                continue;
            }
            press(centre(state.target));
            size_t spot = 0;
            eng::Vec2 over = centre(state.over.front());
            moveTo(over);
            for (int move = 0; move < 1000 && scene->step(step).armed; ++move) {
                const int movesBefore = scene->step(step).moves;
                moveTo({over.x + (move % 2 == 0 ? -2.0f : 2.0f), over.y});
                if (spot + 1 < state.over.size() && scene->step(step).moves == movesBefore) {
                    over = centre(state.over[++spot]);
                    moveTo(over);
                }
            }
            release(over);
        }
        FAIL() << "no step named " << name;
    }

    static size_t popupCount(GamePlayScene* scene) {
        return size_t(
            std::count_if(scene->children().begin(), scene->children().end(),
                          [](eng::Node* child) { return dynamic_cast<LevelUp*>(child); }));
    }

    // Paths of the effects played, in order.
    std::vector<std::string> effectsPlayed() const {
        std::vector<std::string> paths;
        for (const eng::Event& event : recorder_->named("effect")) {
            if (event.text("op") == "play") {
                paths.push_back(event.text("path"));
            }
        }
        return paths;
    }
    size_t countEffect(std::string_view path) const {
        const std::vector<std::string> paths = effectsPlayed();
        return size_t(std::count(paths.begin(), paths.end(), path));
    }
    // "node:name" of every animation played, "node@frame" of every stop at a frame.
    std::vector<std::string> animations() const {
        std::vector<std::string> texts;
        for (const eng::Event& event : recorder_->named("anim")) {
            if (event.field("goto") != nullptr) {
                const eng::FieldValue* frame = event.field("frame");
                const int64_t* whole = frame ? std::get_if<int64_t>(frame) : nullptr;
                const double* real = frame ? std::get_if<double>(frame) : nullptr;
                const int64_t number = whole ? *whole : real ? int64_t(*real) : -1;
                texts.push_back(event.text("node") + "@" + std::to_string(number));
            } else {
                texts.push_back(event.text("node") + ":" + event.text("name"));
            }
        }
        return texts;
    }
    bool played(std::string_view text) const {
        const std::vector<std::string> texts = animations();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    size_t replacements() const {
        size_t count = 0;
        for (const eng::Event& event : recorder_->named("scene")) {
            count += event.text("op") == "replace";
        }
        return count;
    }

    eng::EventRecorder& events() { return *recorder_; }

    // For the rest of the test the game's layout `file` lacks the node at `path` (child names
    // from its root): a copy without it is found before the game's own.
    void leaveOutNode(const std::string& file, std::string_view path) {
        json_error_t error;
        json_t* document = json_loads(eng::FileUtils::instance().readText(file).c_str(), 0, &error);
        ASSERT_NE(document, nullptr) << file << ": " << error.text;
        json_t* children = json_object_get(json_object_get(document, "root"), "children");
        for (size_t start = 0; start <= path.size();) {
            const size_t slash = std::min(path.find('/', start), path.size());
            const std::string_view name = path.substr(start, slash - start);
            size_t index = 0;
            for (; index < json_array_size(children); ++index) {
                const char* child =
                    json_string_value(json_object_get(json_array_get(children, index), "name"));
                if (child != nullptr && child == name) {
                    break;
                }
            }
            ASSERT_LT(index, json_array_size(children)) << file << " has no " << path;
            if (slash == path.size()) {
                json_array_remove(children, index);
            } else {
                children = json_object_get(json_array_get(children, index), "children");
            }
            start = slash + 1;
        }
        const std::filesystem::path folder = std::filesystem::path(dataDir_) / "layouts";
        std::filesystem::create_directories(folder);
        ASSERT_EQ(json_dump_file(document, (folder / file).c_str(), 0), 0);
        json_decref(document);
        eng::FileUtils& files = eng::FileUtils::instance();
        const std::vector<std::string> paths = files.searchPaths();
        files.clearSearchPaths();
        files.addSearchPath(folder.string());
        for (size_t i = 1; i < paths.size(); ++i) {
            files.addSearchPath(paths[i]);
        }
    }

    // The popup is open over the scene with its level, and home and next have shrunk away.
    static void expectLevelComplete(GamePlayScene* scene, int levelNumber) {
        LevelUp* popup = popupOf(scene);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->levelNumber(), levelNumber);
        EXPECT_EQ(popup->localZOrder(), 20);
        EXPECT_EQ(scene->homeButton()->scale(), 0.0f);
        EXPECT_EQ(scene->nextButton()->scale(), 0.0f);
    }
    void expectNothingMissing() {
        for (const eng::Event& event : events().named("missing")) {
            ADD_FAILURE() << "missing " << event.text("file") << " " << event.text("name");
        }
    }

    std::string dataDir_;
    std::unique_ptr<eng::EventRecorder> recorder_;
    static inline std::vector<std::function<void()>> frameWatchers_;
};
