#pragma once
// Text into JSON strings. jansson refuses strings that are not UTF-8; node names and log lines
// of malformed input can be anything, so they are repaired instead of dropped.

#include <string>
#include <string_view>

#include "eng/utf8.h"

typedef struct json_t json_t;

namespace app {

using eng::validUtf8;

// A new JSON string of `text`, repaired when it is not UTF-8.
json_t* jsonText(std::string_view text);

}  // namespace app
