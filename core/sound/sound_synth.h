// SoundSynth: the interface and alert sounds, synthesized as mono 32-bit
// samples at 44.1 kHz from a few small generators. Deterministic: the noise
// generators start from fixed seeds on every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace quillaro::SoundSynth {

using Samples = std::vector<float>;

inline constexpr double sampleRate = 44100;
// D5, E5, F#5, A5, B5, D6: the notes of the interface index into it.
inline constexpr double scale[6] = {587.33, 659.25, 739.99, 880, 987.77, 1174.66};

// A named sound. `note` carries an index into `scale`; the other cases carry nothing.
struct Name {
    enum class Kind { note, wake, eyesOpen, pop, tick, snap, success, error, whoosh, swell, key };

    Kind kind = Kind::tick;
    int noteIndex = 0;

    static Name note(int index) { return {Kind::note, index}; }
    static Name of(Kind kind) { return {kind, 0}; }

    bool operator==(const Name&) const = default;
};

// The sound of a name.
Samples samples(const Name& name);

// Generators; durations in seconds, gains as linear peak amplitudes.
Samples mallet(double frequency, double duration, float gain);
Samples bell(double frequency, double duration, float gain);
Samples pop(double from, double to, double duration, float gain);
Samples thud(double from, double to, double duration, float gain);
Samples tick(float gain);
Samples thump(float gain);
Samples whoosh(double duration, float gain);
Samples swell(double duration, float gain);

struct Layer {
    Samples samples;
    double offset = 0;  // seconds
};
// The soft-clipped (tanh) sum of the layers, each at its offset.
Samples mix(const std::vector<Layer>& layers);

// Scaled so that the largest absolute sample is `gain` (silence stays silent).
Samples normalized(Samples samples, float gain);

// The white noise of tick and whoosh: a 64-bit linear congruential generator.
struct Noise {
    static constexpr uint64_t tickSeed = 0x7e4328bc0f7dfb8aULL;
    static constexpr uint64_t whooshSeed = 0xdf8af97141d3f83eULL;
    uint64_t state;
    // The next white value, in [-1, 1).
    double next();
};

}  // namespace quillaro::SoundSynth

template <>
struct std::hash<quillaro::SoundSynth::Name> {
    size_t operator()(const quillaro::SoundSynth::Name& name) const noexcept {
        return static_cast<size_t>(name.kind) * 1315423911u ^ std::hash<int>()(name.noteIndex);
    }
};
