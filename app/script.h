#pragma once
// The automation script: one command a line, parsed completely before anything runs so that a
// typo on the last line fails the run before the first frame, naming the line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class ScriptOp {
    Wait,
    Frames,
    Tap,
    Press,
    Move,
    Release,
    Cancel,
    Drag,
    TapNode,
    PressNode,
    MoveNode,
    ReleaseNode,
    DragNode,
    Rub,
    Step,
    Await,
    LetGo,
    Key,
    Back,
    Background,
    Foreground,
    Java,
    Raw,
    Shot,
    Tree,
    Checkpoint,
    Watch,
    Quit,
};

struct ScriptCommand {
    int line = 0;  // 1-based line of the script file
    ScriptOp op = ScriptOp::Quit;
    std::vector<float> numbers;      // coordinates, in the order written
    std::vector<std::string> paths;  // node paths, in the order written
    int count = 0;                   // frames, moves, key code; watch: 1 on, 0 off
    double seconds = 0.0;            // wait
    std::string text;  // java: the whole message; raw: the text; shot, tree: the file; checkpoint:
                       // the label; step, await, letgo: the step's name
    std::string source;  // the command as written, blanks around it removed (the `step` event)
};

struct ScriptError {
    int line = 0;
    std::string message;
};

class Script {
  public:
    // `origin` names the script in error messages (its file name); `firstLine` is the number of
    // the text's first line there (a part of a longer script).
    static std::optional<Script> parse(std::string_view text, std::string origin,
                                       ScriptError* error, int firstLine = 1);
    static std::optional<Script> load(const std::string& path, ScriptError* error);

    const std::string& origin() const { return origin_; }
    const std::vector<ScriptCommand>& commands() const { return commands_; }

    // "script.txt:12: no node matches 'Menu/play'": how errors are shown on standard error.
    std::string describe(const ScriptError& error) const;
    static std::string describe(std::string_view origin, const ScriptError& error);

  private:
    std::string origin_;
    std::vector<ScriptCommand> commands_;
};

// The `java` command's message text: {"calling_method_name":NAME,"calling_method_params":PARAMS}
// with PARAMS left out when empty. Empty when PARAMS is not JSON.
std::string javaMessageText(std::string_view name, std::string_view paramsJson);

}  // namespace app
