/*
 * Fixes the exact keys, values and order of the defaults written to the settings store, and how
 * typed keys read and write. Writes are checked as "key=value" texts taken from the recorded
 * events, while persistence is checked by reloading the store from disk. One test goes through two
 * complete application starts to show which values are reset at launch and which survive.
 */
#include <string>
#include <vector>

#include "screens/AppDelegate.h"
#include "settings/SettingsKeys.h"
#include "shell_test_support.h"

namespace {

// The order is part of the expectation, since the list is compared element by element. Among the
// scene flags only scene_0 starts as true.
const std::vector<std::string> kLaunchWrites = {
    "scaleY=false",    "adData=0",         "totalCoins=20",   "currentLevel=0",
    "soundState=true", "effectState=true", "touchState=true", "bannerAllowed=false",
    "scene_0=true",    "scene_1=false",    "scene_2=false",   "scene_3=false",
    "scene_4=false",   "scene_5=false",    "scene_6=false",   "scene_7=false",
    "scene_8=false",   "scene_9=false",    "useCase=2",       "load=5",
    "show=1",
};

// The escaped quotes come from valueText, which wraps strings in them; that tells the text "NULL"
// from a bare value.
const std::vector<std::string> kPromotionWrites = {
    "rulesMetaResponce=\"NULL\"",
    "rulesExitMetaResponce=\"NULL\"",
    "exitImagePath=\"NULL\"",
    "adImagePath=\"NULL\"",
    "newImagePath=\"NULL\"",
    "laodingImages=true",
    "downloadAdImageComplete=false",
    "downloadExitImageComplete=false",
    "downloadThumbImageComplete=false",
};

using SettingsKeysTest = ShellTest;

TEST_F(SettingsKeysTest, LaunchDefaultsAreWrittenInOrder) {
    settings::writeLaunchDefaults();
    EXPECT_EQ(writes(), kLaunchWrites);
}

TEST_F(SettingsKeysTest, PromotionDefaultsAreWrittenInOrder) {
    settings::writePromotionDefaults();
    EXPECT_EQ(writes(), kPromotionWrites);
    EXPECT_EQ(settings::rulesMetaResponce.read(), "NULL");
    EXPECT_TRUE(eng::SettingsStore::instance().has("rulesMetaResponce"));
}

// The launch writes every start value again: a second start undoes what the first run changed.
TEST_F(SettingsKeysTest, EveryStartRewritesTheLaunchDefaults) {
    AppDelegate first;
    first.applicationDidFinishLaunching();
    settings::sceneFlags[1].write(true);
    settings::soundState.write(false);
    settings::totalCoins.write(99);
    settings::isOnLoading.write(true);

    // Imitates a restart: the engine state is dropped and the store is read back from disk, so
    // what the first run changed has to come from the saved file.
    eng::Director::reset();
    eng::SettingsStore::instance().reloadFromDisk();
    events().clear();
    AppDelegate second;
    second.applicationDidFinishLaunching();

    // The start screen's construction opens the gate, then its initialisation writes the rest.
    std::vector<std::string> expected = {"touchState=true"};
    // touchState=true therefore appears twice, once from the constructor and once in its place
    // among the launch defaults.
    expected.insert(expected.end(), kLaunchWrites.begin(), kLaunchWrites.end());
    EXPECT_EQ(writes(), expected);
    EXPECT_FALSE(settings::sceneFlags[1].read());
    EXPECT_TRUE(settings::soundState.read());
    EXPECT_EQ(settings::totalCoins.read(), 20);
    // Not a launch key: it carries over from the previous run.
    EXPECT_TRUE(settings::isOnLoading.read());
}

TEST_F(SettingsKeysTest, ReadsFallBackToTheirDefaultsWhenAbsent) {
    // SetUp leaves the store empty, so these reads hit absent keys: without an argument they give
    // false, 0 or an empty text, otherwise the argument.
    EXPECT_FALSE(settings::soundState.read());
    EXPECT_TRUE(settings::touchState.read(true));
    EXPECT_EQ(settings::useCase.read(), 0);
    EXPECT_EQ(settings::useCase.read(2), 2);
    EXPECT_EQ(settings::exitImagePath.read(), "");
    EXPECT_EQ(settings::exitImagePath.read("NULL"), "NULL");
}

TEST_F(SettingsKeysTest, TypedWritesReadBack) {
    settings::adData.write(50);
    settings::scaleY.write(true);
    settings::rulesExitMetaResponce.write("rules text");
    // Without the reload the reads could be served from memory and would say nothing about the
    // file or about types surviving the round trip.
    eng::SettingsStore::instance().reloadFromDisk();
    EXPECT_EQ(settings::adData.read(), 50);
    EXPECT_TRUE(settings::scaleY.read());
    EXPECT_EQ(settings::rulesExitMetaResponce.read(), "rules text");
}

}  // namespace
