/*
 * Keeps one address for the whole process, starting from the built-in default and replaced only by
 * a value that passes every check.
 */
#include "promo/PrivacyPolicy.h"

#include "eng/log.h"

namespace promo {

namespace {

constexpr size_t kMaxUrlLength = 2048;

std::string& current() {
    static std::string value(kDefaultPrivacyUrl);
    return value;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

const std::string& privacyUrl() {
    return current();
}

bool setPrivacyUrl(std::string_view url) {
    const bool webAddress = startsWith(url, "http://") || startsWith(url, "https://");
    bool valid = webAddress && url.size() <= kMaxUrlLength;
    // Bytes from 0x80 up fail either way: negative where char is signed, above the limit where it
    // is not.
    for (char c : url)
        valid = valid && c > ' ' && c < 0x7f;
    if (!valid) {
        eng::log("privacy page setting refused: not a printable http or https address");
        return false;
    }
    current() = url;
    return true;
}

}  // namespace promo
