/*
 * Parses sound manifests into SoundRecipe entries and runs no sound tool itself. readSoundRecipes
 * walks the lines: a head gives the path, the loop and perhaps a first layer, and deeper-indented
 * lines add layers to it. Both go through readLayer, which takes the kind's fixed arguments and
 * hands the remaining tokens to readOption, to tell settings from sox effect words. Checks that
 * need the whole recipe wait for the next head or the end of the file. Reading goes on after a
 * wrong line, so one pass can report several mistakes.
 */
#include "sound_recipe.h"

#include <filesystem>

namespace assetgen {
namespace {

// General MIDI programs by the names the recipes use (0-based, as ABC's %%MIDI program);
// "drums" is the percussion channel, whose notes are the kit's pieces.
const std::map<std::string, int> kInstruments = {
    {"piano", 0},           {"brightpiano", 1},   {"epiano", 4},        {"harpsichord", 6},
    {"celesta", 8},         {"glockenspiel", 9},  {"musicbox", 10},     {"vibraphone", 11},
    {"marimba", 12},        {"xylophone", 13},    {"tubularbells", 14}, {"accordion", 21},
    {"nylonguitar", 24},    {"steelguitar", 25},  {"cleanguitar", 27},  {"fingerbass", 33},
    {"slapbass", 36},       {"synthbass", 38},    {"violin", 40},       {"cello", 42},
    {"tremolostrings", 44}, {"pizzicato", 45},    {"harp", 46},         {"timpani", 47},
    {"strings", 48},        {"synthstrings", 50}, {"choir", 52},        {"voice", 53},
    {"orchestrahit", 55},   {"trumpet", 56},      {"trombone", 57},     {"mutedtrumpet", 59},
    {"brass", 61},          {"altosax", 65},      {"oboe", 68},         {"clarinet", 71},
    {"piccolo", 72},        {"flute", 73},        {"recorder", 74},     {"panflute", 75},
    {"bottle", 76},         {"whistle", 78},      {"ocarina", 79},      {"squarelead", 80},
    {"calliope", 82},       {"warmpad", 89},      {"crystal", 98},      {"brightness", 100},
    {"kalimba", 108},       {"tinklebell", 112},  {"agogo", 113},       {"steeldrum", 114},
    {"woodblock", 115},     {"taiko", 116},       {"melodictom", 117},  {"synthdrum", 118},
    {"reversecymbal", 119}, {"fret", 120},        {"breath", 121},      {"seashore", 122},
    {"bird", 123},          {"telephone", 124},   {"applause", 126},    {"drums", kDrumKit},
};

// None is a token that is no key=value pair and is left to the caller; Bad is a pair whose key
// does not suit the layer's kind or whose value is no number or out of range.
enum class Option { None, Known, Bad };

// `at=`, `gain=` and the kind's own numbers; any other token is one of sox's effect words.
Option readOption(const std::string& token, SoundLayer& layer) {
    std::string key, value;
    if (!splitKeyValue(token, key, value))
        return Option::None;
    float number = 0;
    if (!parseNumber(value, number))
        return Option::Bad;
    // A key with the wrong kind or range falls through to the last branch: at=-1 is Bad, and so is
    // tempo=90 on a say layer. The int casts drop fractions, so tempo=90.5 gives 90.
    if (key == "at" && number >= 0) {
        layer.at = number;
    } else if (key == "gain") {
        layer.gainDb = number;
    } else if (key == "tempo" && layer.kind == LayerKind::Notes && number >= 20) {
        layer.tempo = int(number);
    } else if (key == "pitch" && layer.kind == LayerKind::Say && number >= 0 && number <= 99) {
        layer.pitch = int(number);
    } else if (key == "speed" && layer.kind == LayerKind::Say && number >= 80) {
        layer.speed = int(number);
    } else {
        return Option::Bad;
    }
    return Option::Known;
}

// KIND ARGS... from `tokens[first]` on; an error message, or empty when the layer is good.
std::string readLayer(const std::vector<std::string>& tokens, size_t first,
                      const std::string& folder, SoundLayer& layer) {
    static const std::map<std::string, LayerKind> kinds = {{"tune", LayerKind::Tune},
                                                           {"notes", LayerKind::Notes},
                                                           {"sox", LayerKind::Sox},
                                                           {"theme", LayerKind::Theme},
                                                           {"say", LayerKind::Say}};
    auto kind = kinds.find(tokens[first]);
    if (kind == kinds.end())
        return "unknown sound layer '" + tokens[first] + "' (tune, notes, sox, theme or say)";
    layer.kind = kind->second;
    size_t next = first + 1;
    // A token holding '=' counts as an option, not an argument: `notes tempo=90` lacks an
    // instrument rather than naming one "tempo=90". `next` moves only when an argument is taken.
    auto argument = [&](std::string& into) {
        if (next >= tokens.size() || tokens[next].find('=') != std::string::npos)
            return false;
        into = tokens[next++];
        return true;
    };
    std::string name;
    switch (layer.kind) {
        case LayerKind::Tune:
            if (!argument(name))
                return "a tune layer wants: tune SCORE.abc";
            layer.source = (std::filesystem::path(folder) / name).string();
            break;
        case LayerKind::Notes:
            if (!argument(name) || !argument(layer.source))
                return "a notes layer wants: notes INSTRUMENT \"ABC NOTES\"";
            // Names are tried before numbers, so "flute" and "73" give the same program. "-1" is
            // refused, which leaves "drums" as the one way to kDrumKit.
            if (auto instrument = kInstruments.find(name); instrument != kInstruments.end()) {
                layer.program = instrument->second;
            } else if (!parseInteger(name, layer.program) || layer.program < 0 ||
                       layer.program > 127) {
                return "unknown instrument '" + name + "'";
            }
            break;
        case LayerKind::Sox:
            break;
        case LayerKind::Theme:
            if (!argument(layer.source))
                return "a theme layer wants: theme NAME";
            // A plain name: the sound is looked up in the theme's folder and nowhere else.
            if (layer.source.find_first_of("/\\|.") != std::string::npos)
                return "a theme sound is a plain name: '" + layer.source + "'";
            break;
        case LayerKind::Say:
            if (!argument(layer.voice) || !argument(layer.source))
                return "a say layer wants: say VOICE \"WORDS\"";
            // The words are passed to espeak-ng as an argument of their own, and it would read a
            // leading '-' as an option.
            if (layer.source.empty() || layer.source[0] == '-')
                return "the words to say cannot start with '-'";
            break;
    }
    // Effect words keep their order, and options may stand between them: `reverb at=1 50` leaves
    // the effects reverb and 50 and sets `at` to 1. `gain -3` is a sox effect, while `gain=-3` is
    // the layer's level in the mix.
    for (; next < tokens.size(); ++next) {
        switch (readOption(tokens[next], layer)) {
            case Option::None:
                // A tune's samples go from FluidSynth straight into the mix without passing
                // through sox, so effect words would have no result.
                if (layer.kind == LayerKind::Tune)
                    return "a tune takes no effects: '" + tokens[next] + "'";
                layer.effects.push_back(tokens[next]);
                break;
            case Option::Known:
                break;
            case Option::Bad:
                return "bad layer option '" + tokens[next] + "'";
        }
    }
    // The renderer gives sox a null input for this kind, so the sound itself has to come from
    // synth.
    if (layer.kind == LayerKind::Sox && (layer.effects.empty() || layer.effects.front() != "synth"))
        return "a sox layer starts with sox's synth: sox synth SECONDS ...";
    return {};
}

}  // namespace

// PATH [loop|loop=SECONDS] KIND ARGS...   (further layers on the indented lines below)
void readSoundRecipes(const std::string& file, std::map<std::string, SoundRecipe>& recipes,
                      Diagnostics& diagnostics) {
    const std::optional<std::string> text = readFile(file);
    if (!text) {
        diagnostics.error(file, 0, "cannot be read");
        return;
    }
    const std::string folder = std::filesystem::path(file).parent_path().string();
    SoundRecipe* current = nullptr;
    int headIndent = 0;
    // Closes the open recipe, if there is one. A recipe that fails here stays in `recipes`; the
    // diagnostics are the only sign of it.
    auto finish = [&] {
        if (!current)
            return;
        // A plain `loop` takes its length from a tune or notes layer; the other kinds have no
        // beats to count.
        bool scored = false;
        for (const SoundLayer& layer : current->layers)
            scored = scored || layer.kind == LayerKind::Tune || layer.kind == LayerKind::Notes;
        // The last colon is the one before the number, as the path may hold others: "C:/a.txt:12"
        // gives 12. std::stoi relies on declaredAt being built in that form below.
        const int line = std::stoi(current->declaredAt.substr(current->declaredAt.rfind(':') + 1));
        if (current->layers.empty())
            diagnostics.error(file, line, "sound '" + current->path + "' has no layer");
        else if (current->loop && !scored && current->loopSeconds <= 0)
            diagnostics.error(file, line, "a loop without a score wants loop=SECONDS");
        current = nullptr;
    };
    // The indented lines under a head that was wrong are its layers: they are skipped, not
    // read as heads of their own.
    int skippedIndent = -1;
    for (const SourceLine& line : splitSourceLines(*text, file, diagnostics)) {
        auto fail = [&](const std::string& message) {
            diagnostics.error(file, line.number, message);
        };
        // After a wrong head at indent 0, a line at indent 4 is skipped; the next line at indent 0
        // ends the skipping and is read as a head.
        if (skippedIndent >= 0 && line.indent > skippedIndent)
            continue;
        skippedIndent = -1;
        // Only a deeper indent makes a layer; a line level with the head starts the next recipe. A
        // wrong layer is left out but the recipe stays open, so the layers after it are still
        // read.
        if (current && line.indent > headIndent) {
            SoundLayer layer;
            if (std::string error = readLayer(line.tokens, 0, folder, layer); !error.empty())
                fail(error);
            else
                current->layers.push_back(std::move(layer));
            continue;
        }
        finish();
        SoundRecipe recipe;
        recipe.path = line.tokens[0];
        recipe.declaredAt = file + ":" + std::to_string(line.number);
        std::string error;
        size_t next = 1;
        // Loop words count only before the layer's kind: the first other token stops the scan with
        // `next` on it, where readLayer starts. For "loop=2.5" the number is read from "2.5".
        for (; next < line.tokens.size() && error.empty(); ++next) {
            const std::string& token = line.tokens[next];
            if (token == "loop") {
                recipe.loop = true;
            } else if (token.rfind("loop=", 0) == 0) {
                recipe.loop = true;
                if (!parseNumber(token.substr(5), recipe.loopSeconds) || recipe.loopSeconds <= 0)
                    error = "bad loop length '" + token + "'";
            } else {
                break;
            }
        }
        if (error.empty() && next < line.tokens.size()) {
            SoundLayer layer;
            error = readLayer(line.tokens, next, folder, layer);
            recipe.layers.push_back(std::move(layer));
        }
        // The map is the caller's, so a path it already holds from an earlier manifest counts too.
        // The first declaration stays and this one is dropped.
        if (error.empty() && recipes.count(recipe.path))
            error = "sound '" + recipe.path + "' is declared twice";
        if (!error.empty()) {
            fail(error);
            skippedIndent = line.indent;
            continue;
        }
        headIndent = line.indent;
        // operator[] copies the path as the key before the assignment moves `recipe` away. Map
        // elements keep their address, so the pointer stays good while layers are added.
        current = &(recipes[recipe.path] = std::move(recipe));
    }
    finish();
}

}  // namespace assetgen
