#pragma once
// The recipes of assets/src/sounds/*.txt: what each clip is made of. A clip is one or more
// layers, each made by a real instrument or tool (a score played by FluidSynth, sox's
// generators and filters, a sound of the desktop theme, espeak-ng's voice), then mixed, brought
// to one loudness and encoded (sound_renderer.h).

#include <map>
#include <string>
#include <vector>

#include "source_text.h"

namespace assetgen {

enum class LayerKind {
    Tune,   // a score file (ABC) played by FluidSynth in stereo
    Notes,  // a short phrase of ABC notes on one General MIDI instrument
    Sox,    // sox's own generators (`synth`) and effects
    Theme,  // a sound of the freedesktop sound theme, through sox effects
    Say,    // words spoken by espeak-ng, through sox effects
};

// A Notes layer's program that plays the General MIDI percussion channel instead.
constexpr int kDrumKit = -1;

struct SoundLayer {
    LayerKind kind = LayerKind::Sox;
    std::string source;  // Tune: the score's path; Notes: the ABC body; Theme: the name; Say: text
    std::string voice;   // Say: the espeak-ng voice
    int program = 0;     // Notes: the General MIDI program (0-based) or kDrumKit
    int tempo = 120;     // Notes: quarter notes a minute
    int pitch = 50;      // Say: espeak-ng's pitch, 0..99
    int speed = 175;     // Say: words a minute
    std::vector<std::string> effects;  // sox effects (for Sox the whole chain, `synth` included)
    float at = 0;                      // seconds from the clip's start
    float gainDb = 0;                  // level against the other layers
};

struct SoundRecipe {
    std::string path;  // below the asset root
    std::vector<SoundLayer> layers;
    // A loop. `loop` alone repeats the first score (tune or notes) after its last beat, and what
    // rings on past it is added onto the start; with `loopSeconds` (textures: water, a motor)
    // what lies past that length is crossfaded onto the start instead.
    bool loop = false;
    float loopSeconds = 0;
    std::string declaredAt;
};

// Reads one manifest into `recipes`; mistakes go to `diagnostics` as "file:line: what".
void readSoundRecipes(const std::string& file, std::map<std::string, SoundRecipe>& recipes,
                      Diagnostics& diagnostics);

}  // namespace assetgen
