#pragma once
// Synthesises the short sound clips and encodes them as MP3 with libmp3lame.

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

enum class Wave { Sine, Square, Saw, Noise, Bell };

struct Note {
    float from = 440;  // Hz at the start of the note
    float to = 440;    // Hz at its end (a glide when it differs)
};

struct SoundSpec {
    std::string path;  // below the asset root
    float seconds = 0.3f;
    Wave wave = Wave::Sine;
    std::vector<Note> notes;  // played one after another, sharing the length evenly
    float gain = 0.6f;
    std::string declaredAt;
};

// MP3 bytes (22.05 kHz mono); empty when the encoder fails.
std::vector<uint8_t> synthesiseMp3(const SoundSpec& spec);

}  // namespace assetgen
