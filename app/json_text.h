#pragma once
// Text into JSON strings. jansson refuses strings that are not UTF-8; node names and log lines
// of malformed input can be anything, so they are repaired instead of dropped.

#include <string>
#include <string_view>

typedef struct json_t json_t;

namespace app {

// `text` with every byte that is not part of a valid UTF-8 sequence replaced by U+FFFD.
std::string validUtf8(std::string_view text);

// A new JSON string of `text`, repaired when it is not UTF-8.
json_t* jsonText(std::string_view text);

}  // namespace app
