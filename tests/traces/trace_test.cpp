// Golden traces: every NAME.script of this folder is played by the quillmarr program in a process
// of its own (the JVM starts once a process), and its event log, with what varies from machine to
// machine replaced by names, must be NAME.trace line for line. QM_RECORD_TRACES=1 writes the logs
// into the traces instead (scripts/record-traces.sh).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/program_run.h"
#include "promo_server.h"

namespace {

namespace fs = std::filesystem;

// "--promo-server sample" in a "# trace:" line: the sample promotion server, started on a free
// port of this machine for the run.
constexpr const char* kSampleServer = "sample";

// "--sample-fault KIND" and "--sample-fault-on TEXT" in a "# trace:" line make the sample server
// misbehave (as qm-promo-server's --fault and --fault-on); they are taken out of the options.
// False for a KIND it does not know.
bool takeServerFaults(std::vector<std::string>& options, qmtools::PromoServerDef& def) {
    for (auto option = options.begin(); option != options.end();) {
        const bool fault = *option == "--sample-fault";
        if ((!fault && *option != "--sample-fault-on") || std::next(option) == options.end()) {
            ++option;
            continue;
        }
        const std::string value = *std::next(option);
        if (fault && !qmtools::parsePromoFault(value, def.fault))
            return false;
        if (!fault)
            def.faultPathContains = value;
        option = options.erase(option, option + 2);
    }
    return true;
}

// How many differing lines a failure shows of each side.
constexpr size_t kLinesShown = 6;

std::vector<std::string> traceNames() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(QM_TRACES_DIR)) {
        if (entry.path().extension() == ".script")
            names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> readLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    if (what.empty())
        return;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
        text.replace(at, what.size(), with);
        at += with.size();
    }
}

// The words of every line that starts with `prefix` (what follows it), in order; with no prefix,
// of every line that is not a comment.
std::vector<std::string> optionWords(const fs::path& file, std::string_view prefix) {
    std::vector<std::string> words;
    for (const std::string& line : readLines(file)) {
        if (!line.starts_with(prefix) || (prefix.empty() && line.starts_with("#")))
            continue;
        std::istringstream rest(line.substr(prefix.size()));
        for (std::string word; rest >> word;)
            words.push_back(word);
    }
    return words;
}

// The command line of a run: the options every trace is given (pinned-options.txt: each one
// that changes what the game does, so that a change of a default changes no trace), those of
// the script's "# trace:" lines replacing them by name or added after them.
std::vector<std::string> commandLine(const fs::path& script) {
    std::vector<std::pair<std::string, std::optional<std::string>>> options;
    auto take = [&](const std::vector<std::string>& words) {
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string& name = words[i];
            std::optional<std::string> value;
            if (i + 1 < words.size() && !words[i + 1].starts_with("--"))
                value = words[++i];
            auto same = std::find_if(options.begin(), options.end(),
                                     [&](const auto& option) { return option.first == name; });
            if (same != options.end())
                same->second = value;
            else
                options.emplace_back(name, value);
        }
    };
    take(optionWords(fs::path(QM_TRACES_DIR) / "pinned-options.txt", ""));
    take(optionWords(script, "# trace:"));
    std::vector<std::string> words;
    for (const auto& [name, value] : options) {
        words.push_back(name);
        if (value)
            words.push_back(*value);
    }
    return words;
}

// The frame ("f") of an event log line, "?" when it has none.
std::string frameOf(const std::string& line) {
    const size_t at = line.find("\"f\":");
    if (at == std::string::npos)
        return "?";
    const size_t end = line.find(',', at);
    return line.substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4);
}

// The script's step that led to line `index`: the last `step` event at or before it.
std::string stepBefore(const std::vector<std::string>& lines, size_t index) {
    for (size_t i = std::min(index + 1, lines.size()); i-- > 0;) {
        if (lines[i].find("\"ev\":\"step\"") != std::string::npos)
            return lines[i];
    }
    return "(before the script's first step)";
}

std::string excerpt(const std::vector<std::string>& lines, size_t from) {
    std::string text;
    for (size_t i = from; i < lines.size() && i < from + kLinesShown; ++i)
        text +=
            "    " + std::to_string(i + 1) + " [f " + frameOf(lines[i]) + "] " + lines[i] + "\n";
    if (from >= lines.size())
        text += "    (the log ends here)\n";
    return text;
}

// "" when the logs are the same; else the first difference, the step before it, and a few lines.
std::string firstDifference(const std::vector<std::string>& expected,
                            const std::vector<std::string>& got) {
    const auto [expectedAt, gotAt] =
        std::mismatch(expected.begin(), expected.end(), got.begin(), got.end());
    if (expectedAt == expected.end() && gotAt == got.end())
        return "";
    const size_t index = size_t(expectedAt - expected.begin());
    std::string text = "first difference at line " + std::to_string(index + 1) + " (of " +
                       std::to_string(expected.size()) + " expected, " +
                       std::to_string(got.size()) + " run)\n";
    text += "  after the step " + stepBefore(got, index) + "\n";
    auto isView = [&](const std::vector<std::string>& lines) {
        return index < lines.size() && lines[index].find("\"ev\":\"view\"") != std::string::npos;
    };
    if (isView(expected) || isView(got)) {
        text +=
            "  (a `view` line: what is on screen differs from this frame on; a `checkpoint` "
            "in the script there lists it)\n";
    }
    text += "  expected (trace):\n" + excerpt(expected, index);
    text += "  got (this run):\n" + excerpt(got, index);
    return text;
}

class TraceTest : public ::testing::TestWithParam<std::string> {};

TEST_P(TraceTest, EventLogIsTheTrace) {
    const std::string name = GetParam();
    const fs::path script = fs::path(QM_TRACES_DIR) / (name + ".script");
    const fs::path trace = fs::path(QM_TRACES_DIR) / (name + ".trace");
    const fs::path scratch = fs::path(QM_TRACES_OUT) / name;
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const fs::path data = scratch / "data";
    const fs::path gallery = scratch / "gallery";
    const fs::path events = scratch / "events.jsonl";

    std::vector<std::string> options = commandLine(script);
    qmtools::PromoServerDef serverDef;
    serverDef.root = QM_PROMO_SAMPLE_DIR;
    ASSERT_TRUE(takeServerFaults(options, serverDef)) << "a bad --sample-fault in " << script;
    std::unique_ptr<qmtools::PromoServer> server;
    auto promo = std::find(options.begin(), options.end(), "--promo-server");
    if (promo != options.end() && std::next(promo) != options.end() &&
        *std::next(promo) == kSampleServer) {
        server = std::make_unique<qmtools::PromoServer>(serverDef);
        ASSERT_TRUE(server->start());
        *std::next(promo) = server->address();
    }
    const bool autoplay = std::find(options.begin(), options.end(), "--autoplay") != options.end();
    std::vector<std::string> arguments = {"--headless",     "--assets",    QM_ASSETS,
                                          "--data-dir",     data.string(), "--gallery",
                                          gallery.string(), "--events",    events.string()};
    if (!autoplay)
        arguments.insert(arguments.end(), {"--script", script.string()});
    arguments.insert(arguments.end(), options.begin(), options.end());

    const fs::path console = scratch / "console.txt";
    const int status = host_testing::runProgram(arguments, console);
    ASSERT_EQ(status, 0) << "the run ended with status " << status << "; its console:\n"
                         << readAll(console);

    // What differs between machines and runs becomes a name; the longest path first, since the
    // others lie inside the scratch folder.
    std::vector<std::string> lines;
    for (std::string line : readLines(events)) {
        replaceAll(line, data.string(), "<data>");
        replaceAll(line, gallery.string(), "<gallery>");
        replaceAll(line, scratch.string(), "<scratch>");
        replaceAll(line, QM_ASSETS, "<assets>");
        replaceAll(line, QM_TRACES_DIR, "<traces>");
        if (server)
            replaceAll(line, server->address(), "<server>");
        // How long a refused connection took, in the network library's words.
        line = std::regex_replace(line, std::regex(" after [0-9]+ ms"), " after <ms> ms");
        lines.push_back(line);
    }
    std::ofstream(scratch / (name + ".trace")) << [&] {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }();

    const char* record = std::getenv("QM_RECORD_TRACES");
    if (record != nullptr && std::string(record) == "1") {
        fs::copy_file(scratch / (name + ".trace"), trace, fs::copy_options::overwrite_existing);
        return;
    }
    ASSERT_TRUE(fs::exists(trace)) << trace << " is missing: record it with "
                                   << "scripts/record-traces.sh " << name;
    const std::string difference = firstDifference(readLines(trace), lines);
    if (!difference.empty())
        ADD_FAILURE() << "the run of " << script.filename().string() << " is not "
                      << trace.filename().string() << ":\n"
                      << difference << "  the whole run: " << (scratch / (name + ".trace"))
                      << "\n  compare: diff " << trace << " " << (scratch / (name + ".trace"));
}

INSTANTIATE_TEST_SUITE_P(Traces, TraceTest, ::testing::ValuesIn(traceNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
