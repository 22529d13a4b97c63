/*
 * Reads and writes the typed keys through the one settings store and holds the two tables of start
 * values. A key object carries only its name, so two objects with the same name reach the same
 * stored value. writeAll relies on this: it builds a key from each table row and writes through
 * it.
 */
#include "settings/SettingsKeys.h"

#include <type_traits>

#include "eng/settings_store.h"

namespace settings {
namespace {

eng::SettingsStore& store() {
    return eng::SettingsStore::instance();
}

// The type of a value decides which key class writes it, so it must match the type of the key
// named beside it. The compiler can't catch a mismatch, because the row holds only the name:
// totalCoins with true would be stored as a bool.
constexpr StartValue kLaunchDefaults[] = {
    {scaleY.name(), false},           {adData.name(), int32_t{0}},
    {totalCoins.name(), int32_t{20}}, {currentLevel.name(), int32_t{0}},
    {soundState.name(), true},        {effectState.name(), true},
    {touchState.name(), true},        {bannerAllowed.name(), false},
    {sceneFlags[0].name(), true},     {sceneFlags[1].name(), false},
    {sceneFlags[2].name(), false},    {sceneFlags[3].name(), false},
    {sceneFlags[4].name(), false},    {sceneFlags[5].name(), false},
    {sceneFlags[6].name(), false},    {sceneFlags[7].name(), false},
    {sceneFlags[8].name(), false},    {sceneFlags[9].name(), false},
    {useCase.name(), int32_t{2}},     {load.name(), int32_t{5}},
    {show.name(), int32_t{1}},
};

// The text values are written as kNothingReceived, so after this those keys are present and do not
// fall back to the empty string when read.
constexpr StartValue kPromotionDefaults[] = {
    {rulesMetaResponce.name(), kNothingReceived}, {rulesExitMetaResponce.name(), kNothingReceived},
    {exitImagePath.name(), kNothingReceived},     {adImagePath.name(), kNothingReceived},
    {newImagePath.name(), kNothingReceived},      {laodingImages.name(), true},
    {downloadAdImageComplete.name(), false},      {downloadExitImageComplete.name(), false},
    {downloadThumbImageComplete.name(), false},
};

// Goes through the rows in table order, so if a key were listed twice the later row would win.
void writeAll(std::span<const StartValue> values) {
    for (const StartValue& start : values) {
        std::visit(
            [&start](auto value) {
                using T = decltype(value);
                // Chosen at compile time for each type the variant can hold, so every write call
                // gets a value of its own type.
                if constexpr (std::is_same_v<T, bool>) {
                    BoolKey(start.key).write(value);
                } else if constexpr (std::is_same_v<T, int32_t>) {
                    IntKey(start.key).write(value);
                } else {
                    // Takes whatever is neither bool nor int32_t, which today is string_view
                    // alone; a new type in StartValue needs its own branch above.
                    StringKey(start.key).write(value);
                }
            },
            start.value);
    }
}

}  // namespace

bool BoolKey::read() const {
    return read(false);
}
// The fallback is only returned, not written, so an absent key stays absent.
bool BoolKey::read(bool whenAbsent) const {
    return store().getBool(name_, whenAbsent);
}
void BoolKey::write(bool value) const {
    store().setBool(name_, value);
}

int32_t IntKey::read() const {
    return read(0);
}
int32_t IntKey::read(int32_t whenAbsent) const {
    return store().getInt(name_, whenAbsent);
}
void IntKey::write(int32_t value) const {
    store().setInt(name_, value);
}

std::string StringKey::read() const {
    return read("");
}
std::string StringKey::read(std::string_view whenAbsent) const {
    return store().getString(name_, whenAbsent);
}
void StringKey::write(std::string_view value) const {
    store().setString(name_, value);
}

// A view of a constant table that lives as long as the program, so callers may keep it.
std::span<const StartValue> launchDefaults() {
    return kLaunchDefaults;
}
std::span<const StartValue> promotionDefaults() {
    return kPromotionDefaults;
}

void writeLaunchDefaults() {
    writeAll(kLaunchDefaults);
}
void writePromotionDefaults() {
    writeAll(kPromotionDefaults);
}

}  // namespace settings
