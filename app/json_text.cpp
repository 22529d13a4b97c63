/*
 * Tries the text unchanged first, so only text that jansson refuses pays for a repaired copy.
 */
#include "json_text.h"

#include <jansson.h>

namespace app {

json_t* jsonText(std::string_view text) {
    json_t* value = json_stringn(text.data(), text.size());
    if (value != nullptr)
        return value;
    std::string repaired = validUtf8(text);
    return json_stringn(repaired.data(), repaired.size());
}

}  // namespace app
