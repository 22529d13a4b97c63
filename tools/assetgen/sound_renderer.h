#pragma once
// Makes the clips that sound_recipe.h describes: FluidSynth plays the scores (through
// abc2midi), sox generates, loads and filters, espeak-ng speaks; the layers are mixed here,
// a loop's seam is closed, every clip is brought to one loudness (libebur128) and encoded as
// MP3 (libmp3lame) with the gapless header that lets players loop it without a gap.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound_recipe.h"

namespace assetgen {

struct SoundTools {
    std::string soundfont;    // a General MIDI SoundFont (.sf2)
    std::string themeFolder;  // the freedesktop sound theme's stereo/ folder
};

// Every clip, whatever its length, has its loudest 400 ms at this momentary loudness (EBU R128);
// no sample goes over kPeakCeilingDb, peaks above it held down by a limiter by up to
// kMaxLimitingDb. A clip that needs more than that stays below the target.
constexpr float kTargetLufs = -16.0f;
constexpr float kPeakCeilingDb = -1.0f;
constexpr float kMaxLimitingDb = 6.0f;

struct RenderedSound {
    std::vector<uint8_t> mp3;
    std::string error;        // what went wrong; empty when `mp3` holds the clip
    double seconds = 0;       // the clip's length as encoded (a loop: one period)
    double loudnessLufs = 0;  // after the level was set
    double peakDb = 0;
    bool peakLimited = false;  // the peaks kept it below the loudness target
    // A loop's seam: the step from its last sample to its first, and the step that 99 % of its
    // own sample-to-sample steps stay within. A seam well above that would click.
    double seamStep = 0;
    double typicalStep = 0;
};

// Renders clips one after another in one thread.
class SoundRenderer {
  public:
    // `scratchFolder` holds the tools' intermediate files.
    SoundRenderer(SoundTools tools, std::string scratchFolder);

    // `scratchName` keeps this clip's intermediate files apart from other threads'.
    RenderedSound render(const SoundRecipe& recipe, const std::string& scratchName);

  private:
    struct Pcm;
    bool playMidi(const std::string& midiFile, bool loop, Pcm& out, size_t& loopFrames,
                  std::string& error);
    bool renderLayer(const SoundLayer& layer, bool loop, const std::string& scratch, Pcm& out,
                     size_t& loopFrames, std::string& error);

    SoundTools tools_;
    std::string scratchFolder_;
};

// Renders every recipe on up to `threads` threads; the results in the recipes' order.
std::vector<RenderedSound> renderSounds(const std::vector<const SoundRecipe*>& recipes,
                                        const SoundTools& tools, unsigned threads);

}  // namespace assetgen
