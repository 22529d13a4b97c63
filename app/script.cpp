/*
 * Turns script text into a list of checked commands, or into the first error with its line number.
 * Each line that is neither blank nor a comment is split into a command word and the rest; the
 * word picks a table row, and the row's shape tells the line parser how to check the rest and
 * which fields of the command to fill. The first bad line ends the parse with no script at all, so
 * a caller never holds half of one. Loading from disk only reads the text and takes the same path,
 * and `java` messages are built during the parse, so bad JSON is reported before anything runs.
 */
#include "script.h"

#include <jansson.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "eng/classic_numbers.h"

namespace app {

namespace {

// 'text', as the messages name what they got. Built by appending: GCC 12 takes a literal added in
// front of a temporary string for an overlapping copy (-Wrestrict).
std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    out += text;
    out += '\'';
    return out;
}

// How the arguments of a command are laid out. Commands with the same layout share a value, and
// LineParser::run needs a case for each one.
enum class Shape {
    None,           // quit, back, ...
    Seconds,        // wait S
    Count,          // frames N, key CODE
    Point,          // tap X Y
    Segment,        // drag X1 Y1 X2 Y2 N
    Path,           // tapnode PATH
    TwoPathsCount,  // dragnode FROM TO N
    JavaMessage,    // java NAME [JSON]
    RestOfLine,     // raw TEXT (may be empty)
    File,           // shot FILE, checkpoint LABEL, step NAME: the rest of the line, not empty
    CountName,      // letgo N NAME: a count, then the rest of the line, not empty
    Switch,         // watch, watch off
};

// The views point at string literals in the table below, so they stay valid for the whole run.
struct CommandSpec {
    std::string_view word;
    ScriptOp op;
    Shape shape;
    std::string_view usage;
};

// The words must stay unique: the lookup in Script::parse goes through the whole table, and of two
// equal words the later row would win.
constexpr CommandSpec kCommands[] = {
    {"wait", ScriptOp::Wait, Shape::Seconds, "wait SECONDS"},
    {"frames", ScriptOp::Frames, Shape::Count, "frames N"},
    {"tap", ScriptOp::Tap, Shape::Point, "tap X Y"},
    {"press", ScriptOp::Press, Shape::Point, "press X Y"},
    {"move", ScriptOp::Move, Shape::Point, "move X Y"},
    {"release", ScriptOp::Release, Shape::Point, "release X Y"},
    {"cancel", ScriptOp::Cancel, Shape::Point, "cancel X Y"},
    {"drag", ScriptOp::Drag, Shape::Segment, "drag X1 Y1 X2 Y2 N"},
    {"tapnode", ScriptOp::TapNode, Shape::Path, "tapnode PATH"},
    {"pressnode", ScriptOp::PressNode, Shape::Path, "pressnode PATH"},
    {"movenode", ScriptOp::MoveNode, Shape::Path, "movenode PATH"},
    {"releasenode", ScriptOp::ReleaseNode, Shape::Path, "releasenode PATH"},
    {"dragnode", ScriptOp::DragNode, Shape::TwoPathsCount, "dragnode FROM TO N"},
    {"rub", ScriptOp::Rub, Shape::TwoPathsCount, "rub FROM TO N"},
    {"step", ScriptOp::Step, Shape::File, "step NAME"},
    {"await", ScriptOp::Await, Shape::File, "await NAME"},
    {"letgo", ScriptOp::LetGo, Shape::CountName, "letgo N NAME"},
    {"key", ScriptOp::Key, Shape::Count, "key CODE"},
    {"back", ScriptOp::Back, Shape::None, "back"},
    {"background", ScriptOp::Background, Shape::None, "background"},
    {"foreground", ScriptOp::Foreground, Shape::None, "foreground"},
    {"java", ScriptOp::Java, Shape::JavaMessage, "java NAME [JSON]"},
    {"raw", ScriptOp::Raw, Shape::RestOfLine, "raw TEXT"},
    {"shot", ScriptOp::Shot, Shape::File, "shot FILE"},
    {"tree", ScriptOp::Tree, Shape::File, "tree FILE"},
    {"checkpoint", ScriptOp::Checkpoint, Shape::File, "checkpoint LABEL"},
    {"watch", ScriptOp::Watch, Shape::Switch, "watch [off]"},
    {"quit", ScriptOp::Quit, Shape::None, "quit"},
};

// A day of simulated time; anything longer is a typo that would keep the run busy for hours.
constexpr double kLongestWait = 86400.0;
// The frames of that day, the most any command that counts frames may advance.
constexpr int kMostFrames = static_cast<int>(kLongestWait) * 30;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Also strips '\r' at both ends, which isBlank does not count as a blank. The result is a view
// into `text`, not a copy.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (isBlank(text.front()) || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The first word of `text` and what follows it (the separating blank removed, nothing else).
std::pair<std::string_view, std::string_view> splitWord(std::string_view text) {
    // Expects no leading blank, or the word comes out empty. Only one separator goes: "raw  x"
    // gives "raw" and " x", which lets `raw` keep its own spacing.
    size_t end = 0;
    while (end < text.size() && !isBlank(text[end]))
        ++end;
    std::string_view rest = text.substr(end);
    if (!rest.empty())
        rest.remove_prefix(1);
    return {text.substr(0, end), rest};
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    // Trimming here and after each split swallows runs of blanks, so "a  b" gives two words and no
    // empty one between them.
    text = trim(text);
    while (!text.empty()) {
        auto [word, rest] = splitWord(text);
        result.push_back(word);
        text = trim(rest);
    }
    return result;
}

// The copy supplies the terminating zero that a strtod-style call needs. Comparing `end` with the
// full length refuses trailing characters as in "1.5x", and the finite check refuses infinities
// and NaN. `out` is written even when the result is false.
bool parseReal(std::string_view text, double& out) {
    std::string copy(text);
    char* end = nullptr;
    out = eng::classicStrtod(copy.c_str(), &end);
    return !copy.empty() && end == copy.c_str() + copy.size() && std::isfinite(out);
}

// from_chars reads a minus sign but no plus, so "+5" fails to parse while "-1" parses and is then
// refused by the range check. A value too large for an int comes back as an error, not wrapped.
bool parseCount(std::string_view text, int& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() && out >= 0;
}

// Checks one line's arguments and fills `command` on the way. It only borrows the spec, the text
// and the command, so it must not outlive the loop pass that made it. When run() is false,
// `problem` holds the message and the command may be partly filled; the caller drops it.
struct LineParser {
    const CommandSpec& spec;
    std::string_view arguments;  // everything after the command word
    ScriptCommand& command;
    std::string problem;

    // Returns false so that a check can set the message and leave in one statement.
    bool fail(std::string message) {
        problem = std::move(message);
        return false;
    }
    bool usage() { return fail("usage: " + std::string(spec.usage)); }

    // The caller checks the number of parts first; nothing here guards the index.
    bool numbers(const std::vector<std::string_view>& parts, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            double value = 0;
            if (!parseReal(parts[i], value)) {
                return fail(quoted(parts[i]) + " is not a number (" + std::string(spec.usage) +
                            ")");
            }
            command.numbers.push_back(static_cast<float>(value));
        }
        return true;
    }
    // The limit also holds for `drag`, `rub` and `letgo`, where N counts moves, since each move
    // advances a frame. 2592000 passes and 2592001 does not, except as a key code.
    bool count(std::string_view part) {
        if (!parseCount(part, command.count)) {
            return fail(quoted(part) + " is not a whole number from 0 (" + std::string(spec.usage) +
                        ")");
        }
        // A key code advances one frame whatever it is; every other count is frames.
        if (spec.op != ScriptOp::Key && command.count > kMostFrames) {
            return fail(quoted(part) + " frames are more than a day of simulated time (" +
                        std::string(spec.usage) + ", N at most " + std::to_string(kMostFrames) +
                        ")");
        }
        return true;
    }

    bool run() {
        // Split for every shape, but the shapes that take free text go back to `arguments`,
        // because the word list has lost the spacing.
        std::vector<std::string_view> parts = words(arguments);
        switch (spec.shape) {
            case Shape::None:
                return parts.empty() || usage();
            case Shape::Seconds: {
                if (parts.size() != 1)
                    return usage();
                // Both ends of the range are allowed: 0 and 86400 pass.
                if (!parseReal(parts[0], command.seconds) || command.seconds < 0 ||
                    command.seconds > kLongestWait) {
                    return fail(quoted(parts[0]) + " is not a number of seconds from 0 to " +
                                std::to_string(static_cast<int>(kLongestWait)));
                }
                return true;
            }
            case Shape::Count:
                return parts.size() == 1 ? count(parts[0]) : usage();
            case Shape::Point:
                return parts.size() == 2 ? numbers(parts, 2) : usage();
            case Shape::Segment:
                // The coordinates are checked before the count, so the leftmost bad argument is
                // the one reported.
                return parts.size() == 5 ? numbers(parts, 4) && count(parts[4]) : usage();
            case Shape::Path:
                if (parts.size() != 1)
                    return usage();
                command.paths.emplace_back(parts[0]);
                return true;
            case Shape::TwoPathsCount:
                if (parts.size() != 3)
                    return usage();
                command.paths.emplace_back(parts[0]);
                command.paths.emplace_back(parts[1]);
                return count(parts[2]);
            case Shape::JavaMessage: {
                // Only the first word is the name; everything after it is the JSON, which may
                // contain blanks.
                auto [name, params] = splitWord(trim(arguments));
                if (name.empty())
                    return usage();
                command.text = javaMessageText(name, trim(params));
                // An empty text can only mean failure, since a built message holds at least its
                // braces.
                if (command.text.empty())
                    return fail("the parameters of 'java' are not JSON");
                return true;
            }
            case Shape::RestOfLine:
                // Kept untrimmed, so further leading blanks and trailing ones are part of the
                // text.
                command.text = arguments;
                return true;
            case Shape::File:
                command.text = trim(arguments);
                return !command.text.empty() || usage();
            case Shape::CountName: {
                // The name may contain blanks: "letgo 3 left hand" gives count 3 and text "left
                // hand". A missing name is reported as a usage error before the count is looked
                // at.
                auto [moves, name] = splitWord(trim(arguments));
                command.text = trim(name);
                return command.text.empty() ? usage() : count(moves);
            }
            case Shape::Switch:
                // "off" is the only word accepted; "watch on" is a usage error.
                if (parts.size() > 1 || (parts.size() == 1 && parts[0] != "off"))
                    return usage();
                command.count = parts.empty() ? 1 : 0;
                return true;
        }
        // Reached only by a shape that has no case above; its line is then refused instead of
        // passing unchecked.
        return usage();
    }
};

// Drops the one reference held here, which frees the message together with the values it took
// over.
struct JsonDeleter {
    void operator()(json_t* value) const { json_decref(value); }
};
using JsonPtr = std::unique_ptr<json_t, JsonDeleter>;

}  // namespace

std::string javaMessageText(std::string_view name, std::string_view paramsJson) {
    // Checks the UTF-8 as it copies and returns null when the bytes are not valid.
    json_t* nameValue = json_stringn(name.data(), name.size());
    if (nameValue == nullptr)
        return "";  // a name that is not UTF-8
    JsonPtr message(json_object());
    // The "_new" form takes over the reference, so nameValue must not be released here as well.
    json_object_set_new(message.get(), "calling_method_name", nameValue);
    if (!paramsJson.empty()) {
        json_error_t error;
        // JSON_DECODE_ANY also admits a bare value such as 5 or "x", where the default takes only
        // an object or an array.
        json_t* params = json_loadb(paramsJson.data(), paramsJson.size(), JSON_DECODE_ANY, &error);
        if (params == nullptr)
            return "";
        json_object_set_new(message.get(), "calling_method_params", params);
    }
    // The name is set first and the order kept: name "show" with "[1, 2]" gives
    // {"calling_method_name":"show","calling_method_params":[1,2]}.
    char* text = json_dumps(message.get(), JSON_COMPACT | JSON_PRESERVE_ORDER);
    if (text == nullptr)
        return "";
    // Copied first, because the buffer from json_dumps belongs to the caller and is freed next.
    std::string result(text);
    free(text);
    return result;
}

std::optional<Script> Script::parse(std::string_view text, std::string origin, ScriptError* error,
                                    int firstLine) {
    Script script;
    script.origin_ = std::move(origin);
    // One below the first line, since the loop counts up before it looks at a line.
    int lineNumber = firstLine - 1;
    while (!text.empty()) {
        ++lineNumber;
        size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A newline at the very end leaves nothing behind it, so "a\nb\n" counts two lines, not
        // three.
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        // For files with Windows line ends; `raw` does not trim, so the '\r' would end up in its
        // text.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        std::string_view content = line;
        while (!content.empty() && isBlank(content.front()))
            content.remove_prefix(1);
        // The emptiness test comes first and guards front(). A '#' starts a comment only at the
        // head of a line; later on it belongs to the arguments.
        if (trim(content).empty() || content.front() == '#')
            continue;

        auto [word, arguments] = splitWord(content);
        const CommandSpec* spec = nullptr;
        for (const CommandSpec& candidate : kCommands) {
            // An exact match, so "Tap" is unknown.
            if (candidate.word == word)
                spec = &candidate;
        }
        if (spec == nullptr) {
            if (error)
                *error = {lineNumber, "unknown command '" + std::string(word) + "'"};
            return std::nullopt;
        }
        ScriptCommand command;
        command.line = lineNumber;
        command.op = spec->op;
        command.source = trim(content);
        LineParser parser{*spec, arguments, command, {}};
        if (!parser.run()) {
            if (error)
                *error = {lineNumber, parser.problem};
            return std::nullopt;
        }
        script.commands_.push_back(std::move(command));
    }
    return script;
}

std::optional<Script> Script::load(const std::string& path, ScriptError* error) {
    // A folder opens like a file on Linux and reads as nothing: it would pass as an empty script.
    std::error_code fault;
    std::ifstream file;
    if (std::filesystem::is_regular_file(path, fault))
        file.open(path, std::ios::binary);
    std::stringstream content;
    // An empty file puts `content` in a failed state, but the check below asks only `file`, so it
    // still parses, as a script without commands.
    if (file.is_open())
        content << file.rdbuf();
    if (!file.is_open() || file.bad()) {
        if (error)
            *error = {0, "cannot read the script"};
        return std::nullopt;
    }
    // The temporary string lives until parse returns, which is enough because the commands store
    // copies, not views.
    return parse(content.str(), path, error);
}

std::string Script::describe(const ScriptError& error) const {
    return describe(origin_, error);
}

std::string Script::describe(std::string_view origin, const ScriptError& error) {
    std::string text(origin);
    if (error.line > 0) {
        text += ':';
        text += std::to_string(error.line);
    }
    return text + ": " + error.message;
}

}  // namespace app
