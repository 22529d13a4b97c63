// Feeds arbitrary text to the property-list reader, both as XML and as the JSON form the asset
// tools write, and walks what it gives. Malformed text must give an error saying what is wrong.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plist.h"

namespace {

// Touches every value of the tree, as the particle loader's lookups would.
size_t walk(const eng::plist::Value& value) {
    size_t count = 1 + value.text.size();
    for (const eng::plist::Value& item : value.items)
        count += walk(item);
    for (const auto& [key, item] : value.entries) {
        count += key.size() + walk(item);
        (void)value.numberOr(key, 0);
        (void)value.flagOr(key, false);
        (void)value.textOr(key, "");
    }
    return count;
}

void check(bool parsed, const eng::plist::Value& root, const std::string& error) {
    if (parsed) {
        (void)walk(root);
    } else if (error.empty()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    eng::plist::Value root;
    std::string error;
    check(eng::plist::parse(text, root, error), root, error);
    error.clear();
    check(eng::plist::parseJson(text, root, error), root, error);
    return 0;
}
