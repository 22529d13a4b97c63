/*
 * Checks how script text turns into commands and how a bad script is reported. Text goes to
 * Script::parse, or a path to Script::load, and comes back either as a Script whose commands()
 * hold operation, line and arguments, or as nothing with the ScriptError filled in.
 * Script::describe then puts the script's name and the error together in one message. Nothing is
 * run, so these tests need no director and no scene.
 */
#include <gtest/gtest.h>

#include "script.h"

namespace {

using app::Script;
using app::ScriptError;
using app::ScriptOp;

// Gives an empty Script when the parse fails, since a gtest ASSERT cannot leave a function that
// returns a value. Callers therefore check the number of commands before they index into them.
Script parsed(std::string_view text) {
    ScriptError error;
    std::optional<Script> script = Script::parse(text, "test.script", &error);
    EXPECT_TRUE(script.has_value()) << Script::describe("test.script", error);
    return script ? *script : Script();
}

TEST(ScriptParser, CommandsCommentsAndBlankLines) {
    Script script = parsed(
        "# a comment\n"
        "\n"
        "wait 0.5\n"
        "  frames 3\r\n"
        "tap 480 320\n"
        "drag 1 2 3.5 4 6\n"
        "tapnode Menu/#3/play\n"
        "dragnode from to 4\n"
        "rub a b 10\n"
        "key 6\n"
        "back\n"
        "java returnFromBanner {\"bundleid\": \"50\"}\n"
        "java onCloseReturn\n"
        "raw {not json\n"
        "shot out dir/frame one.png\n"
        "tree -\n"
        "checkpoint  the popup, open \n"
        "watch\n"
        "watch off\n"
        "quit\n");
    const auto& c = script.commands();
    ASSERT_EQ(c.size(), 18u);
    EXPECT_EQ(c[0].op, ScriptOp::Wait);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_DOUBLE_EQ(c[0].seconds, 0.5);
    EXPECT_EQ(c[1].op, ScriptOp::Frames);
    EXPECT_EQ(c[1].count, 3);
    EXPECT_EQ(c[2].numbers, (std::vector<float>{480, 320}));
    EXPECT_EQ(c[3].numbers, (std::vector<float>{1, 2, 3.5f, 4}));
    // A drag's four coordinates go to `numbers`, and its last argument, the number of moves, to
    // `count`.
    EXPECT_EQ(c[3].count, 6);
    EXPECT_EQ(c[4].paths, (std::vector<std::string>{"Menu/#3/play"}));
    EXPECT_EQ(c[5].paths, (std::vector<std::string>{"from", "to"}));
    EXPECT_EQ(c[6].op, ScriptOp::Rub);
    EXPECT_EQ(c[6].count, 10);
    EXPECT_EQ(c[7].count, 6);
    EXPECT_EQ(c[8].op, ScriptOp::Back);
    // `java` wraps the name and its parameters in one JSON message. The parameters are parsed and
    // written anew, so the blank after the colon is gone; `raw` further down passes broken JSON on
    // untouched.
    EXPECT_EQ(c[9].text,
              "{\"calling_method_name\":\"returnFromBanner\",\"calling_method_params\":"
              "{\"bundleid\":\"50\"}}");
    EXPECT_EQ(c[10].text, "{\"calling_method_name\":\"onCloseReturn\"}");
    EXPECT_EQ(c[11].text, "{not json");
    EXPECT_EQ(c[12].text, "out dir/frame one.png");
    EXPECT_EQ(c[13].text, "-");
    EXPECT_EQ(c[14].op, ScriptOp::Checkpoint);
    EXPECT_EQ(c[14].text, "the popup, open");
    EXPECT_EQ(c[15].op, ScriptOp::Watch);
    EXPECT_EQ(c[15].count, 1);
    EXPECT_EQ(c[16].count, 0);
    EXPECT_EQ(c[17].op, ScriptOp::Quit);
    EXPECT_EQ(c[17].line, 20);
    // The `step` event's text: the command as written, without the blanks around it.
    EXPECT_EQ(c[1].source, "frames 3");
    EXPECT_EQ(c[14].source, "checkpoint  the popup, open");
}

// Every malformed line fails the whole script, naming its line.
// A day of frames is the most a command may advance; a key code is not a count of frames.
TEST(ScriptParser, CountsGoUpToADayOfFramesAndKeyCodesAnywhere) {
    // 2592000 is 24 hours of 3600 seconds at 30 frames each. The key code is the largest signed
    // 32-bit number and passes, as the limit holds for frame counts only.
    Script script = parsed("frames 2592000\nrub a b 2592000\nkey 2147483647\n");
    EXPECT_EQ(script.commands().size(), 3u);
}

TEST(ScriptParser, ErrorsNameTheLine) {
    struct Case {
        const char* line;
        const char* mentioned;
    };
    // `mentioned` is only a part of the expected message: a wrong number of arguments shows the
    // command's usage, a wrong value is quoted. `nan` has its own case because the C library's
    // number readers accept it.
    const Case cases[] = {
        {"jump 1 2", "unknown command 'jump'"},
        {"tap 1", "tap X Y"},
        {"tap 1 y", "'y' is not a number"},
        {"tap 1 2 3", "tap X Y"},
        {"wait", "wait SECONDS"},
        {"wait -1", "'-1'"},
        {"wait nan", "'nan'"},
        {"wait 100000", "'100000'"},
        {"frames 2.5", "'2.5'"},
        {"frames 2147483647", "'2147483647' frames are more than a day of simulated time"},
        {"frames 2592001", "N at most 2592000"},
        {"drag 1 2 3 4 2592001", "N at most 2592000"},
        {"rub a b 2592001", "N at most 2592000"},
        {"drag 1 2 3 4", "drag X1 Y1 X2 Y2 N"},
        {"tapnode", "tapnode PATH"},
        {"dragnode a b", "dragnode FROM TO N"},
        {"key back", "'back'"},
        {"quit now", "usage: quit"},
        {"java", "java NAME"},
        {"java name {broken", "not JSON"},
        {"shot", "shot FILE"},
        {"checkpoint", "checkpoint LABEL"},
        {"await", "await NAME"},
        {"letgo 100", "letgo N NAME"},
        {"letgo half duster", "'half' is not a whole number"},
        {"watch on", "watch [off]"},
    };
    for (const Case& c : cases) {
        // The bad line stands third, after a command and a comment, so the error's line shows that
        // comments are counted. The good command after it must not save the script.
        std::string text = std::string("frames 1\n# comment\n") + c.line + "\nframes 1\n";
        ScriptError error;
        EXPECT_FALSE(Script::parse(text, "x.script", &error).has_value()) << c.line;
        EXPECT_EQ(error.line, 3) << c.line;
        EXPECT_NE(error.message.find(c.mentioned), std::string::npos) << error.message;
        // rfind from position 0 can match only at the very start, so this checks the prefix and
        // not just that it occurs somewhere.
        EXPECT_EQ(Script::describe("x.script", error).rfind("x.script:3: ", 0), 0u);
    }
}

TEST(ScriptParser, RawKeepsTheRestOfTheLineVerbatim) {
    // Only the single blank after `raw` is dropped: three blanks leave two, the trailing one
    // stays, and a # inside the line starts no comment. A bare `raw` is an empty message, not an
    // error.
    Script script = parsed("raw   two  spaces #kept \nraw\n");
    ASSERT_EQ(script.commands().size(), 2u);
    EXPECT_EQ(script.commands()[0].text, "  two  spaces #kept ");
    EXPECT_EQ(script.commands()[1].text, "");
}

TEST(ScriptParser, UnreadableFile) {
    ScriptError error;
    EXPECT_FALSE(Script::load("/nonexistent/script.txt", &error).has_value());
    EXPECT_FALSE(Script::load("/tmp", &error).has_value());  // a folder is no script
    EXPECT_NE(Script::describe("/nonexistent/script.txt", error).find("cannot read"),
              std::string::npos);
}

}  // namespace
