/*
 * Turns a sound description into MP3 bytes in memory. The samples are computed one by one into a
 * 16-bit mono buffer, with the phase and the noise state carried from sample to sample, and the
 * full buffer then goes through LAME in a single call followed by a flush. A failure in LAME gives
 * an empty result, and the encoder is closed on those paths too.
 */
#include "sound_synth.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

constexpr int kSampleRate = 22050;

// The phase counts cycles, not radians, so its fraction is the place within the current cycle.
// Noise ignores the phase and advances the caller's state instead, which makes a clip come out the
// same on every run.
float waveSample(Wave wave, double phase, uint32_t& noise) {
    double cycle = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine:
            return float(std::sin(2 * M_PI * phase));
        case Wave::Square:
            return cycle < 0.5 ? 0.5f : -0.5f;
        case Wave::Saw:
            return float(cycle * 2 - 1) * 0.6f;
        case Wave::Noise:
            noise = noise * 1664525u + 1013904223u;
            return float(int32_t(noise)) / 2147483648.0f * 0.7f;
        case Wave::Bell:
            return float(std::sin(2 * M_PI * phase) * 0.7 +
                         std::sin(2 * M_PI * phase * 2.76) * 0.3);
    }
    return 0;
}

}  // namespace

std::vector<uint8_t> synthesiseMp3(const SoundSpec& spec) {
    // Very short or negative lengths are raised to 0.05 s, which is 1102 samples.
    size_t total = size_t(std::max(0.05f, spec.seconds) * kSampleRate);
    std::vector<short> pcm(total);
    std::vector<Note> notes = spec.notes.empty() ? std::vector<Note>{{440, 440}} : spec.notes;
    size_t perNote = total / notes.size();
    double phase = 0;
    uint32_t noise = 12345;
    for (size_t i = 0; i < total; ++i) {
        // For 0.3 s and two notes there are 6615 samples, 3307 a note; sample 6614 would give
        // index 2, so it is held at the last note.
        size_t index = std::min(notes.size() - 1, i / std::max<size_t>(1, perNote));
        float t = float(i - index * perNote) / float(perNote);
        const Note& note = notes[index];
        double frequency = note.from + (note.to - note.from) * t;
        // Summing the steps, rather than multiplying frequency by time, keeps the wave free of
        // jumps while the pitch glides or the note changes.
        phase += frequency / kSampleRate;
        // Each note starts with a quick attack and dies away, so notes are heard one by one.
        // The last note also takes the samples the division leaves over (t past 1): silence.
        float envelope = std::min(1.0f, t * 40.0f) * std::pow(std::max(0.0f, 1.0f - t), 1.5f);
        bool rest = note.from == 0 && note.to == 0;
        float value = rest ? 0.0f : waveSample(spec.wave, phase, noise) * envelope * spec.gain;
        pcm[i] = short(std::clamp(value, -1.0f, 1.0f) * 32000);
    }

    lame_t lame = lame_init();
    if (!lame)
        return {};
    lame_set_in_samplerate(lame, kSampleRate);
    lame_set_out_samplerate(lame, kSampleRate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 48);
    lame_set_quality(lame, 5);
    lame_set_bWriteVbrTag(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return {};
    }
    // LAME's worst case is 1.25 bytes a sample plus 7200; the further 8192 leave room for the
    // flush.
    std::vector<uint8_t> mp3(total * 5 / 4 + 7200 + 8192);
    int written =
        lame_encode_buffer(lame, pcm.data(), pcm.data(), int(total), mp3.data(), int(mp3.size()));
    int flushed =
        written < 0 ? -1 : lame_encode_flush(lame, mp3.data() + written, int(mp3.size()) - written);
    lame_close(lame);
    if (written < 0 || flushed < 0)
        return {};
    mp3.resize(size_t(written + flushed));
    return mp3;
}

}  // namespace assetgen
