#pragma once
// Every key the game keeps in the settings store, typed, with the two sets of values written on
// every launch. Screens share state only through these keys: nothing survives a scene change in
// memory. The names are part of the stored data, misspellings included ("laodingImages",
// "rulesMetaResponce"), so they must never be corrected.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace settings {

// What a string key holds while nothing has been received yet this run; not an absent key.
inline constexpr std::string_view kNothingReceived = "NULL";

class BoolKey {
  public:
    constexpr explicit BoolKey(std::string_view name) : name_(name) {}
    constexpr std::string_view name() const { return name_; }
    // An absent key reads as false.
    bool read() const;
    bool read(bool whenAbsent) const;
    void write(bool value) const;

  private:
    std::string_view name_;
};

class IntKey {
  public:
    constexpr explicit IntKey(std::string_view name) : name_(name) {}
    constexpr std::string_view name() const { return name_; }
    // An absent key reads as 0.
    int32_t read() const;
    int32_t read(int32_t whenAbsent) const;
    void write(int32_t value) const;

  private:
    std::string_view name_;
};

class StringKey {
  public:
    constexpr explicit StringKey(std::string_view name) : name_(name) {}
    constexpr std::string_view name() const { return name_; }
    // An absent key reads as the empty string.
    std::string read() const;
    std::string read(std::string_view whenAbsent) const;
    void write(std::string_view value) const;

  private:
    std::string_view name_;
};

// --- sound and the scene-touch gate ------------------------------------------------------------
inline constexpr BoolKey soundState{"soundState"};
inline constexpr BoolKey effectState{"effectState"};
inline constexpr BoolKey touchState{"touchState"};

// --- progress (written at launch, read by nobody) ------------------------------------------------
inline constexpr int kSceneFlagCount = 10;
// "scene_0" ... "scene_9", one flag per gameplay scene.
inline constexpr BoolKey sceneFlags[kSceneFlagCount] = {
    BoolKey{"scene_0"}, BoolKey{"scene_1"}, BoolKey{"scene_2"}, BoolKey{"scene_3"},
    BoolKey{"scene_4"}, BoolKey{"scene_5"}, BoolKey{"scene_6"}, BoolKey{"scene_7"},
    BoolKey{"scene_8"}, BoolKey{"scene_9"},
};
inline constexpr IntKey totalCoins{"totalCoins"};
inline constexpr IntKey currentLevel{"currentLevel"};

// --- banner -------------------------------------------------------------------------------------
// The banner height is known and screens are to be squeezed for it.
inline constexpr BoolKey scaleY{"scaleY"};
// Banner height in device pixels.
inline constexpr IntKey adData{"adData"};
inline constexpr BoolKey bannerAllowed{"bannerAllowed"};

// --- interstitial overlay timing (changed by the promotion rules) -------------------------------
inline constexpr IntKey useCase{"useCase"};
inline constexpr IntKey load{"load"};
inline constexpr IntKey show{"show"};

// --- screen state carried across runs (never reset at launch) -----------------------------------
inline constexpr BoolKey isOnLoading{"isOnLoading"};
inline constexpr BoolKey isOnMain{"isOnMain"};
inline constexpr BoolKey isAdShowing{"isAdShowing"};

// --- promotion ----------------------------------------------------------------------------------
inline constexpr StringKey rulesMetaResponce{"rulesMetaResponce"};
inline constexpr StringKey rulesExitMetaResponce{"rulesExitMetaResponce"};
inline constexpr StringKey exitImagePath{"exitImagePath"};
inline constexpr StringKey adImagePath{"adImagePath"};
inline constexpr StringKey newImagePath{"newImagePath"};
inline constexpr BoolKey laodingImages{"laodingImages"};
inline constexpr BoolKey downloadAdImageComplete{"downloadAdImageComplete"};
inline constexpr BoolKey downloadExitImageComplete{"downloadExitImageComplete"};
inline constexpr BoolKey downloadThumbImageComplete{"downloadThumbImageComplete"};

// One value written at launch.
struct StartValue {
    std::string_view key;
    std::variant<bool, int32_t, std::string_view> value;
};

// What the start screen writes on every launch, in writing order.
std::span<const StartValue> launchDefaults();
// What the splash writes on every launch, in writing order.
std::span<const StartValue> promotionDefaults();

// Unconditional: there is no first-run test, a value from an earlier run is overwritten.
void writeLaunchDefaults();
void writePromotionDefaults();

}  // namespace settings
