#pragma once
// The engine log: diagnostic lines on standard error, each also reported as a "log" event.
// A program whose console is for its user turns the standard error copy off.

#include <string_view>

namespace eng {

void log(std::string_view text);
// A line with a tag, written as "tag: text" on standard error; the event carries the text.
void logTagged(std::string_view tag, std::string_view text);
// printf-style; the formatted line must not need more than 4 KiB.
[[gnu::format(printf, 1, 2)]] void logf(const char* format, ...);

// Whether lines are also written on standard error (on at start); the "log" events are always
// reported.
void setLogOnConsole(bool onConsole);
bool logOnConsole();

}  // namespace eng
