/*
 * Runs the JSON-lines event log against a director with a fixed frame interval, so that time
 * stamps can be compared as exact text. Events go in through the global sink, the open writer puts
 * them on disk, and the tests read the file back as lines and as JSON. The UTF-8 repair that keeps
 * the lines parseable is also tested by itself.
 */
#include <gtest/gtest.h>
#include <jansson.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "eng/director.h"
#include "eng/event_sink.h"
#include "eng/log.h"
#include "event_log_writer.h"
#include "json_text.h"

namespace {

// A file that cannot be opened gives an empty list, which the line counts then catch.
std::vector<std::string> readLines(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

std::string tempPath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string(name) + "." + std::to_string(::getpid())))
        .string();
}

TEST(EventLog, LinesAreJsonWithTimeFrameAndEvent) {
    // Starts the frame count and clock at 0, which the first expected line relies on.
    eng::Director::reset();
    eng::Director::instance().setAnimationInterval(1.0 / 30.0);
    std::string path = tempPath("events.jsonl");
    {
        // This scope ends the writer's life before the last emit, which must then leave the file
        // at four lines.
        std::string error;
        auto writer = app::EventLogWriter::open(path, &error);
        ASSERT_TRUE(writer) << error;
        eng::EventSink::emit("set", {{"key", "touchState"}, {"value", true}});
        eng::Director::instance().stepFrames(37);
        // A float, yet the log must show 0.8 and not the longer digits it has when widened to
        // double.
        eng::EventSink::emit("music", {{"op", "volume"}, {"value", 0.8f}});
        eng::log("bad bytes \xff\xfe end");
        eng::EventSink::emit("http", {{"url", "http://x/"}, {"status", nullptr}});
        // Everything is on disk at once, before the writer is gone: complete up to a crash.
        EXPECT_EQ(readLines(path).size(), 4u);
    }
    eng::EventSink::emit("set", {{"key", "after"}, {"value", 1}});  // not written any more

    std::vector<std::string> lines = readLines(path);
    ASSERT_EQ(lines.size(), 4u);
    // Fixes the order of the first three keys and the three decimals of the time.
    const std::regex stamp(R"(^\{"t":\d+\.\d{3},"f":\d+,"ev":"[a-z]+".*\}$)");
    for (const std::string& line : lines) {
        EXPECT_TRUE(std::regex_match(line, stamp)) << line;
        json_error_t error;
        json_t* object = json_loads(line.c_str(), 0, &error);
        // Jansson refuses invalid UTF-8, so the line with the bad bytes parses only because they
        // were replaced.
        ASSERT_NE(object, nullptr) << line << ": " << error.text;
        EXPECT_TRUE(json_is_real(json_object_get(object, "t")));
        EXPECT_TRUE(json_is_integer(json_object_get(object, "f")));
        EXPECT_TRUE(json_is_string(json_object_get(object, "ev")));
        json_decref(object);
    }
    EXPECT_EQ(lines[0], R"({"t":0.000,"f":0,"ev":"set","key":"touchState","value":true})");
    // 37 frames of 1/30 s are 1.2333 s, written as 1.233.
    EXPECT_EQ(lines[1], R"({"t":1.233,"f":37,"ev":"music","op":"volume","value":0.8})");
    EXPECT_NE(lines[2].find("\"ev\":\"log\""), std::string::npos);
    EXPECT_NE(lines[2].find("bad bytes \xEF\xBF\xBD\xEF\xBF\xBD end"), std::string::npos);
    EXPECT_EQ(lines[3], R"({"t":1.233,"f":37,"ev":"http","url":"http://x/","status":null})");
    std::filesystem::remove(path);
    // Drops the 1/30 s interval so that it does not carry over into later tests.
    eng::Director::reset();
}

TEST(EventLog, UnwritableFileIsReported) {
    std::string error;
    // A failed open returns null and puts the path into the error text.
    EXPECT_FALSE(app::EventLogWriter::open("/nonexistent/dir/events.jsonl", &error));
    EXPECT_NE(error.find("/nonexistent/dir/events.jsonl"), std::string::npos);
}

TEST(EventLog, Utf8Repair) {
    struct Case {
        std::string in, out;
    };
    // U+FFFD in UTF-8. Each rejected byte gets its own: the three bytes ED A0 80 become three
    // marks, not one.
    const std::string bad = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xC3", bad},                                // cut short
        {"\xC0\xAF", bad + bad},                      // overlong
        {"\xED\xA0\x80", bad + bad + bad},            // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", bad + bad + bad + bad},  // above U+10FFFF
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::validUtf8(c.in), c.out);
}

}  // namespace
