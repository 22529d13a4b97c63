/*
 * Gives each bridge test a fresh director, a folder of its own and a newly configured Java side,
 * and reads back the recorded events. SetUp resets the engine before it sets the paths, the view
 * and the scene, and clears the event record last, so a test sees only what happens after its
 * setup. TearDown empties the handler registry before it drops the director.
 */
#include "bridge_fixture.h"

#include <unistd.h>

#include "bridge/NDKHelper.h"
#include "eng/director.h"
#include "eng/file_utils.h"
#include "eng/settings_store.h"
#include "support/generated_assets.h"
#include "support/java_stage.h"

namespace {

class JavaEnvironment : public ::testing::Environment {
  public:
    // A fatal failure in a global environment keeps googletest from running the tests at all.
    void SetUp() override { ASSERT_TRUE(testing_support::javaSideStarted()) << "no Java side"; }
};

// The initialiser registers the environment before main runs; googletest owns and deletes the
// object.
[[maybe_unused]] ::testing::Environment* const g_javaEnvironment =
    ::testing::AddGlobalTestEnvironment(new JavaEnvironment);

}  // namespace

int AnswerListener::callsEverywhere = 0;

// Non-null parameters must point to an eng::Value holding a map. Without parameters, bundleId
// keeps the value of the previous call.
void AnswerListener::onAnswer(eng::Node* from, void* params) {
    ++calls;
    ++callsEverywhere;
    sender = from;
    hadParams = params != nullptr;
    if (params != nullptr) {
        const auto* value = static_cast<const eng::Value*>(params);
        auto it = value->asValueMap().find("bundleid");
        bundleId = it == value->asValueMap().end() ? "" : it->second.asString();
    }
}

void BridgeTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name keep parallel runs apart. The name of a parameterised test contains
    // a slash, which gives a nested folder, hence create_directories.
    folder_ = std::filesystem::temp_directory_path() /
              ("quillmarr-bridge-" + std::to_string(getpid()) + "-" + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);

    eng::Director::reset();
    eng::FileUtils::reset();
    testing_support::useGeneratedAssets();
    eng::FileUtils::instance().setWritablePath(folder_.string());
    eng::SettingsStore::instance().reloadFromDisk();
    eng::Director& director = eng::Director::instance();
    director.setView(std::make_unique<eng::View>("test", eng::Size(960, 1000)));
    // Thirty frames a second is what the tests' frame counts rest on: half a second is 15 frames.
    director.setAnimationInterval(1.0 / 30.0);
    scene_ = eng::Scene::create();
    director.runWithScene(scene_);

    NDKHelper::selectorList.clear();
    AnswerListener::callsEverywhere = 0;
    JavaSide::configure(javaDef());
    events_.clear();
}

void BridgeTest::TearDown() {
    NDKHelper::selectorList.clear();
    eng::Director::reset();
    std::filesystem::remove_all(folder_);
}

JavaSideDef BridgeTest::javaDef() const {
    JavaSideDef def;
    // The plumbing is checked against an ad network that fills: a 50-pixel banner and a card.
    def.placeholderAds = true;
    def.bannerHeightPixels = 50;
    def.interstitialCloseSeconds = 3.0;
    def.galleryFolder = (folder_ / "gallery").string();
    def.writableFolder = folder_.string();
    return def;
}

std::vector<std::string> BridgeTest::bridgeTexts(const char* dir) const {
    std::vector<std::string> texts;
    for (const eng::Event& event : events_.named("bridge")) {
        if (event.text("dir") == dir) {
            texts.push_back(event.text("json"));
        }
    }
    return texts;
}

std::vector<std::string> BridgeTest::logLines() const {
    std::vector<std::string> lines;
    for (const eng::Event& event : events_.named("log")) {
        lines.push_back(event.text("text"));
    }
    return lines;
}
