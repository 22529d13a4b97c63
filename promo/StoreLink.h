#pragma once
// Store ids reach the game from the promotion server, so they are outside input: a store link is
// built only for a well-formed application id, and every opener of "market://details?id=" links
// goes through here.

#include <optional>
#include <string>
#include <string_view>

namespace store {

inline constexpr size_t kMaxAppIdLength = 150;

// Letters, digits and "_" in dot-separated parts, none of them empty, at most kMaxAppIdLength
// characters in all.
bool isValidAppId(std::string_view id);

// "market://details?id=" + id; none, with a log line naming the id, when the id is not valid.
std::optional<std::string> detailsLink(std::string_view id);

// Opens the store page of `id` through the engine's open-URL facility; an invalid id opens
// nothing (and gets the log line). True when a link was opened.
bool openDetails(std::string_view id);

}  // namespace store
