#pragma once
// A line for the person who started the program: on standard error whether or not the engine
// log is (--verbose), and in the event log as every log line is.

#include <string>

namespace app {

void notice(const std::string& text);

}  // namespace app
