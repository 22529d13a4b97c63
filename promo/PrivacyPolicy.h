#pragma once
// The address of the privacy-policy page the main menu's privacy popup links to: a setting of
// the build that the host may override (--privacy-url). The default lies under the reserved
// ".example" domain, so a build that was not given the real page opens nothing of anyone's.

#include <string>
#include <string_view>

namespace promo {

inline constexpr std::string_view kDefaultPrivacyUrl = "https://privacy.quillmarr.example/";

const std::string& privacyUrl();
// Accepts an http or https address of printable characters without blanks. Anything else is
// refused with a log line and the setting keeps its value.
bool setPrivacyUrl(std::string_view url);

}  // namespace promo
