/*
 * Checks an application id character by character and builds a market link only when the whole id
 * passes. openDetails hands that link to the engine and reports whether there was one.
 */
#include "promo/StoreLink.h"

#include "eng/log.h"
#include "eng/platform.h"

namespace store {

namespace {

bool isIdCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Only the characters of a valid id are shown, so a hostile id cannot forge log lines.
std::string printable(std::string_view id) {
    std::string shown;
    // Cutting the id first bounds the log line, however long the refused text is.
    for (char c : id.substr(0, kMaxAppIdLength))
        shown += isIdCharacter(c) || c == '.' ? c : '?';
    return shown;
}

}  // namespace

bool isValidAppId(std::string_view id) {
    if (id.empty() || id.size() > kMaxAppIdLength)
        return false;
    bool partStarted = false;
    for (char c : id) {
        if (c == '.') {
            // A dot must close a part that has begun, so ".a" and "a..b" stop here, while "a."
            // fails at the final return. A single part without dots passes.
            if (!partStarted)
                return false;
            partStarted = false;
        } else if (isIdCharacter(c)) {
            partStarted = true;
        } else {
            return false;
        }
    }
    return partStarted;
}

std::optional<std::string> detailsLink(std::string_view id) {
    if (!isValidAppId(id)) {
        eng::logf("store link not opened: \"%s\" is not an application id", printable(id).c_str());
        return std::nullopt;
    }
    return "market://details?id=" + std::string(id);
}

bool openDetails(std::string_view id) {
    const std::optional<std::string> link = detailsLink(id);
    if (!link)
        return false;
    eng::openURL(*link);
    return true;
}

}  // namespace store
