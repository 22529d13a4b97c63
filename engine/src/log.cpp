/*
 * Sends each message to two places: standard error, which can be switched off, and the event sink
 * as a "log" event, which gets it regardless. The formatted and untagged variants both end up in
 * the tagged one, where trailing newlines are removed.
 */
#include "eng/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "eng/classic_numbers.h"
#include "eng/event_sink.h"

namespace eng {
namespace {

std::atomic<bool> onConsole_{true};

std::string_view withoutTrailingNewlines(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// One fwrite per line, so lines written from several threads never interleave mid-line.
void writeLine(std::string_view tag, std::string_view text) {
    std::string line;
    // The three extra bytes are the colon, the space and the line break.
    line.reserve(tag.size() + text.size() + 3);
    if (!tag.empty()) {
        line += tag;
        line += ": ";
    }
    line += text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void log(std::string_view text) {
    logTagged({}, text);
}

void logTagged(std::string_view tag, std::string_view text) {
    std::string_view line = withoutTrailingNewlines(text);
    // Relaxed order is enough, as the flag guards no other data. The tag appears on the console
    // only; the event carries just the text.
    if (onConsole_.load(std::memory_order_relaxed))
        writeLine(tag, line);
    EventSink::emit("log", {{"text", line}});
}

void logf(const char* format, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    {
        // "eye position  = 480.000000,320.000000" in every locale.
        ClassicNumbers classic;
        // Longer messages are cut to 4095 characters plus the terminating zero.
        std::vsnprintf(buffer, sizeof buffer, format, args);
    }
    va_end(args);
    log(buffer);
}

void setLogOnConsole(bool onConsole) {
    onConsole_.store(onConsole, std::memory_order_relaxed);
}

bool logOnConsole() {
    return onConsole_.load(std::memory_order_relaxed);
}

}  // namespace eng
