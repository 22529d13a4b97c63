#pragma once
// Repair of text that must be UTF-8. JSON (the settings file, the event log, node tree dumps)
// cannot hold anything else, and text from the network or the Java side can be anything, so
// stray bytes are replaced rather than the whole value dropped.

#include <string>
#include <string_view>

namespace eng {

// `text` with every byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD.
// Overlong forms, UTF-16 surrogates and code points above U+10FFFF count as not well formed.
std::string validUtf8(std::string_view text);

}  // namespace eng
