#pragma once
// The promotion server the game asks for its rules and pictures: "HOST" or "HOST:PORT", a setting
// of the build that the host may override (--promo-server). The default lies under the reserved
// ".invalid" domain, which the engine's HTTP client never looks up, so a fresh start sends no
// traffic anywhere and quietly shows the default promotions.

#include <string>
#include <string_view>

namespace promo {

inline constexpr std::string_view kDefaultServer = "promotion.quillmarr.invalid";

// The two rules files on the promotion server.
inline constexpr std::string_view kExitRulesPath = "/tavvik_extra/universal/back_exit.xml";
inline constexpr std::string_view kMainRulesPath =
    "/tavvik_extra/universal/start_universal_landscape.txt";

const std::string& server();
// Accepts a host name, IPv4 or [IPv6] address with an optional port (letters, digits, ".", "-",
// ":", "[", "]").
// Anything else is refused with a log line and the setting keeps its value.
bool setServer(std::string_view hostAndPort);

// "http://" + server + path.
std::string serverUrl(std::string_view path);

}  // namespace promo
