/*
 * Checks that each logging call writes one line to standard error and raises one "log" event.
 * Every test sets up an EventRecorder and captures standard error before it logs, then compares
 * both results. The table covers plain and tagged text, and a separate test covers printf-style
 * formatting.
 */
#include "eng/log.h"

#include <gtest/gtest.h>

#include <string>

#include "eng/event_sink.h"

namespace {

struct LogCase {
    const char* name;
    const char* tag;
    const char* text;
    const char* written;   // on standard error
    const char* reported;  // the "log" event's text
};

class LogTest : public ::testing::TestWithParam<LogCase> {};

// One line each on standard error, tagged when a tag is given; the event carries the text alone,
// without the line's end.
TEST_P(LogTest, OneLineOnStandardErrorAndOneEvent) {
    const LogCase& c = GetParam();
    eng::EventRecorder events;
    ::testing::internal::CaptureStderr();
    // An empty tag in the table selects the untagged call.
    if (std::string(c.tag).empty()) {
        eng::log(c.text);
    } else {
        eng::logTagged(c.tag, c.text);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.written);
    // Stops the test here if the count is wrong, since the lines below index the first event.
    ASSERT_EQ(events.events().size(), 1u);
    EXPECT_EQ(events.events()[0].name, "log");
    EXPECT_EQ(events.events()[0].text("text"), c.reported);
}

// In TrailingNewlines the whole "\r\n\n" is dropped and a single newline is written in its place.
INSTANTIATE_TEST_SUITE_P(
    Lines, LogTest,
    ::testing::Values(LogCase{"Plain", "", "load next scene crash", "load next scene crash\n",
                              "load next scene crash"},
                      LogCase{"Tagged", "main", "started", "main: started\n", "started"},
                      LogCase{"TrailingNewlines", "", "i am called returnFromAD\r\n\n",
                              "i am called returnFromAD\n", "i am called returnFromAD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogFormatTest, FormatsLikePrintf) {
    eng::EventRecorder events;
    ::testing::internal::CaptureStderr();
    // Plain %f prints six decimals, so 100.0 comes out as 100.000000.
    eng::logf("eye position  = %f,%f", 100.0, 200.5);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "eye position  = 100.000000,200.500000\n");
    ASSERT_EQ(events.named("log").size(), 1u);
    EXPECT_EQ(events.named("log")[0].text("text"), "eye position  = 100.000000,200.500000");
}

}  // namespace
