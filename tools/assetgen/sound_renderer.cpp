#include "sound_renderer.h"

#include <ebur128.h>
#include <fcntl.h>
#include <fluidsynth.h>
#include <lame/lame.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace assetgen {

constexpr int kRate = 44100;

struct SoundRenderer::Pcm {
    int channels = 1;
    std::vector<float> samples;  // interleaved
    size_t frames() const { return samples.size() / size_t(channels); }
};

namespace {

constexpr int kBlockFrames = 64;
// Past its last beat a score rings on (release, reverb) until it is this quiet, for at most
// kLoopRingSeconds (a loop folds it onto its start); a one-shot keeps kChimeRingSeconds of it,
// the last kChimeFadeSeconds faded out: a chime is over when the next thing happens, not when
// its bells have died away.
constexpr float kSilence = 1e-5f;
constexpr double kLoopRingSeconds = 6;
constexpr double kChimeRingSeconds = 1.5;
constexpr double kChimeFadeSeconds = 0.5;
constexpr float kTrimBelowPeak = 1e-3f;  // -60 dB
constexpr double kEndFadeSeconds = 0.005;
constexpr double kLimiterAttack = 0.002;
constexpr double kLimiterRelease = 0.06;

// Runs a program with `args` (no shell between), its standard output into `outputFile`;
// false with what it said on standard error, or its status, in `error`.
bool runTool(const std::vector<std::string>& args, const std::string& outputFile,
             const std::string& errorFile, std::string& error) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        error = args[0] + " cannot be run (" + std::strerror(spawned) +
                "); scripts/deps.sh installs it";
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    std::string said = readFile(errorFile).value_or("");
    if (said.empty() && outputFile != "/dev/null")
        said = readFile(outputFile).value_or("");
    while (!said.empty() && std::isspace(static_cast<unsigned char>(said.back())))
        said.pop_back();
    error = args[0] + " failed" + (said.empty() ? "" : ": " + said);
    return false;
}

bool readRawFloats(const std::string& file, int channels, std::vector<float>& samples) {
    std::optional<std::string> bytes = readFile(file);
    if (!bytes || bytes->size() % (sizeof(float) * size_t(channels)) != 0)
        return false;
    samples.resize(bytes->size() / sizeof(float));
    std::memcpy(samples.data(), bytes->data(), bytes->size());
    return true;
}

// The score is abc2midi's; it reports mistakes on standard output and may still exit 0. They
// are reported as `shownAs`'s.
bool abcToMidi(const std::string& score, const std::string& shownAs, const std::string& midi,
               const std::string& scratch, std::string& error) {
    const std::string log = scratch + "abc2midi.txt";
    if (!runTool({"abc2midi", score, "-o", midi}, log, scratch + "abc2midi-err.txt", error))
        return false;
    std::string said = readFile(log).value_or("");
    size_t problem = said.find("Error");
    if (problem == std::string::npos)
        problem = said.find("Warning");
    if (problem != std::string::npos) {
        size_t end = said.find('\n', problem);
        error =
            shownAs + ": " + said.substr(problem, end == std::string::npos ? end : end - problem);
        return false;
    }
    return true;
}

// The frames a looping score repeats after: its length at its (single) tempo, to the nearest
// whole beat, since abc2midi ends a track a few ticks after its last note.
size_t scoreFrames(fluid_player_t* player, const std::string& midi) {
    std::string bytes = readFile(midi).value_or("");
    int division = bytes.size() >= 14 ? (uint8_t(bytes[12]) << 8 | uint8_t(bytes[13])) : 0;
    if (division <= 0 || division & 0x8000)
        return 0;
    double beats = std::round(double(fluid_player_get_total_ticks(player)) / division);
    double seconds = beats * fluid_player_get_midi_tempo(player) / 1e6;
    return size_t(std::llround(seconds * kRate));
}

// A layer at `gainDb` from `at` seconds on, into the clip's mix (mono goes to every channel).
void mixInto(std::vector<float>& mix, int channels, const std::vector<float>& layer,
             int layerChannels, double at, float gainDb) {
    const float gain = std::pow(10.0f, gainDb / 20.0f);
    const size_t start = size_t(std::llround(at * kRate));
    const size_t frames = layer.size() / size_t(layerChannels);
    if (mix.size() < (start + frames) * size_t(channels))
        mix.resize((start + frames) * size_t(channels), 0.0f);
    for (size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            float value =
                layerChannels == channels
                    ? layer[f * size_t(channels) + size_t(c)]
                    : (layerChannels == 1 ? layer[f] : 0.5f * (layer[2 * f] + layer[2 * f + 1]));
            mix[(start + f) * size_t(channels) + size_t(c)] += value * gain;
        }
    }
}

// A score's ringing past the loop's end is what its last bars leave sounding when it
// repeats, so it is added onto the start as it is.
void foldRinging(std::vector<float>& mix, int channels, size_t loopFrames) {
    const size_t period = loopFrames * size_t(channels);
    for (size_t i = period; i < mix.size(); ++i)
        mix[i % period] += mix[i];
    mix.resize(period);
}

// A texture (water, a motor) runs on past the loop's end; that stretch is crossfaded onto the
// start at equal power, so the seam is neither a jump nor a dip in level.
void crossfadeTail(std::vector<float>& mix, int channels, size_t loopFrames) {
    const size_t frames = mix.size() / size_t(channels);
    const size_t tail = std::min(frames - std::min(frames, loopFrames), loopFrames);
    for (size_t f = 0; f < tail; ++f) {
        const double angle = M_PI / 2 * double(f) / double(tail);
        for (int c = 0; c < channels; ++c) {
            float& head = mix[f * size_t(channels) + size_t(c)];
            head = float(head * std::sin(angle) +
                         mix[(loopFrames + f) * size_t(channels) + size_t(c)] * std::cos(angle));
        }
    }
    mix.resize(std::min(frames, loopFrames) * size_t(channels), 0.0f);
}

// A one-shot ends where it has fallen 60 dB below its peak, with a few milliseconds' fade so
// that it stops without a click.
void trimEnd(std::vector<float>& mix, int channels) {
    float peak = 0;
    for (float sample : mix)
        peak = std::max(peak, std::fabs(sample));
    const float floor = peak * kTrimBelowPeak;
    size_t frames = mix.size() / size_t(channels);
    while (frames > 1) {
        bool quiet = true;
        for (int c = 0; c < channels; ++c)
            quiet = quiet && std::fabs(mix[(frames - 1) * size_t(channels) + size_t(c)]) <= floor;
        if (!quiet)
            break;
        --frames;
    }
    mix.resize(frames * size_t(channels));
    const size_t fade = std::min(frames, size_t(kEndFadeSeconds * kRate));
    for (size_t f = 0; f < fade; ++f) {
        for (int c = 0; c < channels; ++c)
            mix[(frames - 1 - f) * size_t(channels) + size_t(c)] *= float(f) / float(fade);
    }
}

// The loudest 400 ms (EBU R128 momentary loudness, 10 ms steps) and the sample peak. A loop is
// measured as it plays, twice round; a short clip is followed by silence so that every window
// that holds part of it is measured.
bool measure(const std::vector<float>& mix, int channels, bool loop, double& lufs, double& peak) {
    ebur128_state* state = ebur128_init(unsigned(channels), kRate, EBUR128_MODE_M);
    if (!state)
        return false;
    std::vector<float> signal = mix;
    if (loop)
        signal.insert(signal.end(), mix.begin(), mix.end());
    signal.resize(signal.size() + size_t(0.4 * kRate) * size_t(channels), 0.0f);
    const size_t step = kRate / 100;
    lufs = -HUGE_VAL;
    for (size_t f = 0; f < signal.size() / size_t(channels); f += step) {
        size_t count = std::min(step, signal.size() / size_t(channels) - f);
        ebur128_add_frames_float(state, signal.data() + f * size_t(channels), count);
        double momentary = -HUGE_VAL;
        if (ebur128_loudness_momentary(state, &momentary) == EBUR128_SUCCESS)
            lufs = std::max(lufs, momentary);
    }
    ebur128_destroy(&state);
    float highest = 0;
    for (float sample : mix)
        highest = std::max(highest, std::fabs(sample));
    peak = highest > 0 ? 20 * std::log10(highest) : -HUGE_VAL;
    return std::isfinite(lufs) && std::isfinite(peak);
}

// A look-ahead limiter: the gain dips smoothly (over kLimiterAttack) before a peak that would pass
// `ceiling`, so that no sample does, and recovers over kLimiterRelease. A loop's gain curve wraps,
// so its seam stays seamless.
void limitPeaks(std::vector<float>& mix, int channels, bool loop, float ceiling) {
    const long frames = long(mix.size() / size_t(channels));
    // Beyond the ends a loop goes on round, a one-shot holds its end value.
    const auto wrap = [&](long f) {
        return size_t(loop ? ((f % frames) + frames) % frames : std::clamp(f, 0L, frames - 1));
    };
    std::vector<float> allowed(size_t(frames), 1.0f);
    for (size_t i = 0; i < mix.size(); ++i) {
        const float level = std::fabs(mix[i]);
        if (level > ceiling)
            allowed[i / size_t(channels)] =
                std::min(allowed[i / size_t(channels)], ceiling / level);
    }
    // Each frame takes the lowest gain within `attack` of it, then that is averaged over
    // `attack`: every average stays at or below the gain the frame itself needs.
    const long attack = long(kLimiterAttack * kRate);
    std::vector<float> lowest(static_cast<size_t>(frames)), gain(static_cast<size_t>(frames));
    for (long f = 0; f < frames; ++f) {
        float low = 1.0f;
        for (long k = f - attack; k <= f + attack; ++k)
            low = std::min(low, allowed[wrap(k)]);
        lowest[size_t(f)] = low;
    }
    for (long f = 0; f < frames; ++f) {
        double sum = 0;
        for (long k = f - attack / 2; k <= f + attack / 2; ++k)
            sum += lowest[wrap(k)];
        gain[size_t(f)] = float(sum / double(attack / 2 * 2 + 1));
    }
    // The release runs twice round a loop, so that its start takes up where its end left off.
    const float recovery = float(1.0 - std::exp(-1.0 / (kLimiterRelease * kRate)));
    float current = gain[0];
    for (int pass = 0; pass < (loop ? 2 : 1); ++pass) {
        for (float& g : gain) {
            current = std::min(g, current + (1.0f - current) * recovery);
            g = current;
        }
    }
    for (size_t i = 0; i < mix.size(); ++i)
        mix[i] *= gain[i / size_t(channels)];
}

void measureSeam(const std::vector<float>& mix, int channels, double& seam, double& typical) {
    const size_t frames = mix.size() / size_t(channels);
    std::vector<float> steps;
    seam = 0;
    for (int c = 0; c < channels; ++c) {
        seam = std::max(seam, double(std::fabs(mix[size_t(c)] -
                                               mix[(frames - 1) * size_t(channels) + size_t(c)])));
        for (size_t f = 1; f < frames; ++f)
            steps.push_back(std::fabs(mix[f * size_t(channels) + size_t(c)] -
                                      mix[(f - 1) * size_t(channels) + size_t(c)]));
    }
    if (steps.empty())
        return;
    const size_t rank = steps.size() * 99 / 100;
    std::nth_element(steps.begin(), steps.begin() + long(rank), steps.end());
    typical = steps[rank];
}

// A FluidSynth synthesiser with the SoundFont loaded. The SoundFont's samples are read once and
// shared by every synthesiser that has the file loaded (FluidSynth's sample cache), so while
// one synthesiser keeps it loaded the others load it in a moment.
struct Synthesiser {
    explicit Synthesiser(const std::string& soundfont) {
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        settings = new_fluid_settings();
        fluid_settings_setnum(settings, "synth.sample-rate", kRate);
        fluid_settings_setint(settings, "synth.cpu-cores", 1);
        fluid_settings_setint(settings, "synth.threadsafe-api", 0);
        fluid_settings_setint(settings, "synth.lock-memory", 0);
        fluid_settings_setnum(settings, "synth.gain", 0.4);
        fluid_settings_setstr(settings, "player.timing-source", "sample");
        synth = new_fluid_synth(settings);
        if (synth && fluid_synth_sfload(synth, soundfont.c_str(), 1) == FLUID_FAILED) {
            delete_fluid_synth(synth);
            synth = nullptr;
        }
    }
    ~Synthesiser() {
        if (synth)
            delete_fluid_synth(synth);
        delete_fluid_settings(settings);
    }
    Synthesiser(const Synthesiser&) = delete;
    Synthesiser& operator=(const Synthesiser&) = delete;
    bool loaded() const { return synth != nullptr; }

    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
};

// Music in joint stereo, effects in mono; constant bit rates keep the tree's size predictable.
// The LAME header frame carries the encoder's delay and padding, which gapless decoders (mpg123
// on the desktop, the browsers' decoders) cut, so a loop repeats with no gap at the seam.
std::vector<uint8_t> encodeMp3(const std::vector<float>& mix, int channels) {
    lame_t lame = lame_init();
    if (!lame)
        return {};
    lame_set_in_samplerate(lame, kRate);
    lame_set_out_samplerate(lame, channels == 2 ? 44100 : 32000);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 2 ? JOINT_STEREO : MONO);
    lame_set_brate(lame, channels == 2 ? 96 : 48);
    lame_set_quality(lame, 2);
    lame_set_bWriteVbrTag(lame, 1);
    lame_set_write_id3tag_automatic(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return {};
    }
    const int frames = int(mix.size() / size_t(channels));
    std::vector<uint8_t> mp3(size_t(frames) * 5 / 4 + 7200 + 8192);
    int written = channels == 2
                      ? lame_encode_buffer_interleaved_ieee_float(lame, mix.data(), frames,
                                                                  mp3.data(), int(mp3.size()))
                      : lame_encode_buffer_ieee_float(lame, mix.data(), mix.data(), frames,
                                                      mp3.data(), int(mp3.size()));
    int flushed =
        written < 0 ? -1 : lame_encode_flush(lame, mp3.data() + written, int(mp3.size()) - written);
    // The stream starts with a placeholder of the header frame's size, filled in now that the
    // encoder knows the totals.
    size_t header = flushed < 0 ? 0 : lame_get_lametag_frame(lame, mp3.data(), mp3.size());
    lame_close(lame);
    if (written < 0 || flushed < 0 || header == 0)
        return {};
    mp3.resize(size_t(written + flushed));
    return mp3;
}

}  // namespace

SoundRenderer::SoundRenderer(SoundTools tools, std::string scratchFolder)
    : tools_(std::move(tools)), scratchFolder_(std::move(scratchFolder)) {}

// Every score gets a synthesiser of its own, so that no clip depends on what was played
// before it. It runs in this thread only, without threads of its own, reverb and chorus
// computed in line, and its clock counts samples: the same score gives the same samples.
bool SoundRenderer::playMidi(const std::string& midiFile, bool loop, Pcm& out, size_t& loopFrames,
                             std::string& error) {
    Synthesiser synth(tools_.soundfont);
    if (!synth.loaded()) {
        error = "the SoundFont " + tools_.soundfont + " cannot be loaded";
        return false;
    }
    fluid_player_t* player = new_fluid_player(synth.synth);
    if (!player || fluid_player_add(player, midiFile.c_str()) != FLUID_OK ||
        fluid_player_play(player) != FLUID_OK) {
        if (player)
            delete_fluid_player(player);
        error = "FluidSynth cannot play " + midiFile;
        return false;
    }
    out.channels = 2;
    out.samples.clear();
    float left[kBlockFrames], right[kBlockFrames];
    auto block = [&] {
        fluid_synth_write_float(synth.synth, kBlockFrames, left, 0, 1, right, 0, 1);
        float loudest = 0;
        for (int i = 0; i < kBlockFrames; ++i) {
            out.samples.push_back(left[i]);
            out.samples.push_back(right[i]);
            loudest = std::max({loudest, std::fabs(left[i]), std::fabs(right[i])});
        }
        return loudest;
    };
    while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING)
        block();
    loopFrames = scoreFrames(player, midiFile);
    delete_fluid_player(player);
    // Ringing on until a tenth of a second has been silent (the player may report the end
    // only once the notes have died away).
    const size_t quietBlocks = kRate / 10 / kBlockFrames;
    size_t quiet = 0;
    for (size_t rung = 0; quiet < quietBlocks && rung < size_t(kLoopRingSeconds * kRate);
         rung += kBlockFrames)
        quiet = block() < kSilence ? quiet + 1 : 0;
    const size_t chimeEnd = loopFrames + size_t(kChimeRingSeconds * kRate);
    if (!loop && out.frames() > chimeEnd) {
        out.samples.resize(chimeEnd * 2);
        const size_t fade = std::min(chimeEnd, size_t(kChimeFadeSeconds * kRate));
        for (size_t f = 0; f < fade; ++f) {
            const float level = float(f) / float(fade);
            out.samples[2 * (chimeEnd - 1 - f)] *= level;
            out.samples[2 * (chimeEnd - 1 - f) + 1] *= level;
        }
    }
    return true;
}

bool SoundRenderer::renderLayer(const SoundLayer& layer, bool loop, const std::string& scratch,
                                Pcm& out, size_t& loopFrames, std::string& error) {
    const std::string raw = scratch + "layer.f32";
    const std::string errors = scratch + "errors.txt";
    std::vector<std::string> sox = {"sox", "-R", "-D", "-V1"};
    auto soxOutput = [&] {
        sox.insert(sox.end(), {"-t", "f32", "-r", std::to_string(kRate), "-c", "1", raw});
        sox.insert(sox.end(), layer.effects.begin(), layer.effects.end());
    };
    switch (layer.kind) {
        case LayerKind::Tune: {
            const std::string midi = scratch + "tune.mid";
            return abcToMidi(layer.source, layer.source, midi, scratch, error) &&
                   playMidi(midi, loop, out, loopFrames, error);
        }
        case LayerKind::Notes: {
            const std::string score = scratch + "notes.abc";
            const std::string midi = scratch + "notes.mid";
            const std::string text =
                "X:1\nM:4/4\nL:1/8\nQ:1/4=" + std::to_string(layer.tempo) + "\nK:C\n" +
                (layer.program == kDrumKit ? std::string("%%MIDI channel 10")
                                           : "%%MIDI program " + std::to_string(layer.program)) +
                "\n" + layer.source + "\n";
            if (!writeFile(score, text) || !abcToMidi(score, "the notes", midi, scratch, error) ||
                !playMidi(midi, loop, out, loopFrames, error))
                return false;
            if (layer.effects.empty())
                return true;
            const std::string played = scratch + "notes.f32";
            if (!writeFile(played,
                           std::string_view(reinterpret_cast<const char*>(out.samples.data()),
                                            out.samples.size() * sizeof(float)))) {
                error = "cannot write " + played;
                return false;
            }
            sox.insert(sox.end(), {"-t", "f32", "-r", std::to_string(kRate), "-c", "2", played});
            break;
        }
        case LayerKind::Sox:
            sox.insert(sox.end(), {"-r", std::to_string(kRate), "-c", "1", "-n"});
            break;
        case LayerKind::Theme:
            sox.push_back(tools_.themeFolder + "/" + layer.source + ".oga");
            break;
        case LayerKind::Say: {
            const std::string spoken = scratch + "said.wav";
            if (!runTool({"espeak-ng", "-v", layer.voice, "-p", std::to_string(layer.pitch), "-s",
                          std::to_string(layer.speed), "-w", spoken, layer.source},
                         "/dev/null", errors, error))
                return false;
            sox.push_back(spoken);
            break;
        }
    }
    soxOutput();
    out.channels = 1;
    if (!runTool(sox, "/dev/null", errors, error))
        return false;
    if (!readRawFloats(raw, 1, out.samples)) {
        error = "sox wrote no samples";
        return false;
    }
    return true;
}

RenderedSound SoundRenderer::render(const SoundRecipe& recipe, const std::string& scratchName) {
    RenderedSound result;
    const std::string scratch = scratchFolder_ + "/" + scratchName + "-";
    int channels = 1;
    for (const SoundLayer& layer : recipe.layers)
        channels = layer.kind == LayerKind::Tune ? 2 : channels;
    std::vector<float> mix;
    size_t loopFrames = 0;
    for (const SoundLayer& layer : recipe.layers) {
        Pcm pcm;
        size_t scoreLoop = 0;
        if (!renderLayer(layer, recipe.loop, scratch, pcm, scoreLoop, result.error))
            return result;
        const bool scored = layer.kind == LayerKind::Tune || layer.kind == LayerKind::Notes;
        if (scored && loopFrames == 0)
            loopFrames = scoreLoop + size_t(std::llround(layer.at * kRate));
        mixInto(mix, channels, pcm.samples, pcm.channels, layer.at, layer.gainDb);
    }
    for (const auto& entry : std::filesystem::directory_iterator(scratchFolder_)) {
        if (entry.path().filename().string().rfind(scratchName + "-", 0) == 0)
            std::filesystem::remove(entry.path());
    }
    if (recipe.loop && recipe.loopSeconds > 0) {
        crossfadeTail(mix, channels, size_t(std::llround(recipe.loopSeconds * kRate)));
    } else if (recipe.loop) {
        if (loopFrames == 0) {
            result.error = "the score has no length to loop";
            return result;
        }
        foldRinging(mix, channels, loopFrames);
    } else {
        trimEnd(mix, channels);
    }
    double lufs = 0, peak = 0;
    if (mix.empty() || !measure(mix, channels, recipe.loop, lufs, peak)) {
        result.error = "the sound is silent";
        return result;
    }
    // A clip whose peaks would pass the ceiling at the target (a knock, a click) has them held
    // down by the limiter, by up to kMaxLimitingDb; past that it stays quieter than the target.
    // Limiting takes some loudness away, so the level is found in a few rounds.
    const double mostGainDb = kPeakCeilingDb + kMaxLimitingDb - peak;
    const float ceiling = float(std::pow(10.0, kPeakCeilingDb / 20));
    const std::vector<float> unlevelled = mix;
    double gainDb = kTargetLufs - lufs;
    for (int round = 0; round < 4; ++round) {
        gainDb = std::min(gainDb, mostGainDb);
        const float gain = float(std::pow(10.0, gainDb / 20));
        for (size_t i = 0; i < mix.size(); ++i)
            mix[i] = unlevelled[i] * gain;
        if (peak + gainDb > kPeakCeilingDb)
            limitPeaks(mix, channels, recipe.loop, ceiling);
        if (!measure(mix, channels, recipe.loop, result.loudnessLufs, result.peakDb)) {
            result.error = "the sound is silent";
            return result;
        }
        if (std::fabs(result.loudnessLufs - kTargetLufs) < 0.1 || gainDb >= mostGainDb)
            break;
        gainDb += kTargetLufs - result.loudnessLufs;
    }
    result.peakLimited = result.loudnessLufs < kTargetLufs - 0.1;
    result.seconds = double(mix.size() / size_t(channels)) / kRate;
    if (recipe.loop)
        measureSeam(mix, channels, result.seamStep, result.typicalStep);
    result.mp3 = encodeMp3(mix, channels);
    if (result.mp3.empty())
        result.error = "the MP3 encoder failed";
    return result;
}

std::vector<RenderedSound> renderSounds(const std::vector<const SoundRecipe*>& recipes,
                                        const SoundTools& tools, unsigned threads) {
    std::vector<RenderedSound> results(recipes.size());
    std::string scratch = (std::filesystem::temp_directory_path() / "qm_sounds_XXXXXX").string();
    if (!mkdtemp(scratch.data())) {
        for (RenderedSound& result : results)
            result.error = "cannot make a scratch folder in " +
                           std::filesystem::temp_directory_path().string();
        return results;
    }
    // Keeps the SoundFont's samples in memory from the first clip to the last.
    const Synthesiser keeper(tools.soundfont);
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::max(1u, threads); ++t) {
        workers.emplace_back([&] {
            SoundRenderer renderer(tools, scratch);
            for (size_t i = next++; i < recipes.size(); i = next++)
                results[i] = renderer.render(*recipes[i], std::to_string(i));
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return results;
}

}  // namespace assetgen
