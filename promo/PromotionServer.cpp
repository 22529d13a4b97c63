/*
 * Holds the one promotion host the process uses and builds request addresses from it; a changed
 * host affects only addresses built afterwards.
 */
#include "promo/PromotionServer.h"

#include "eng/log.h"

namespace promo {

namespace {

std::string& current() {
    // Built on first use, so even a caller running during static initialisation finds the default
    // in place.
    static std::string value(kDefaultServer);
    return value;
}

bool isHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == ':' || c == '[' || c == ']';
}

}  // namespace

const std::string& server() {
    return current();
}

bool setServer(std::string_view hostAndPort) {
    bool valid = !hostAndPort.empty() && hostAndPort.size() <= 255;
    // A slash or "@" is outside the accepted set, so the setting cannot bring a path or user name
    // into the address.
    for (char c : hostAndPort)
        valid = valid && isHostCharacter(c);
    if (!valid) {
        eng::log("promotion server setting refused: not HOST or HOST:PORT");
        return false;
    }
    current() = hostAndPort;
    return true;
}

std::string serverUrl(std::string_view path) {
    return "http://" + current() + std::string(path);
}

}  // namespace promo
