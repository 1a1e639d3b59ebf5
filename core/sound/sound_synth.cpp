/*
 * Builds each sound sample by sample from decaying sines and filtered noise. samples() chooses a
 * recipe by name: one generator, or several laid over each other by mix(). A generator hands
 * generate() a function of time in seconds, and generate() adds the fades and scales the peak.
 * Some of these functions carry a phase or a filter state between samples, so they must be called
 * exactly once per sample, in order.
 */
#include "core/sound/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillaro::SoundSynth {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFade = 0.008;  // closing fade, seconds

size_t lengthOf(double seconds) { return static_cast<size_t>(seconds * sampleRate); }

// The frame every generator shares: a raised-cosine attack (when attack > 0),
// a closing fade, 32-bit storage, and normalization to the gain.
template <class Wave>
Samples generate(size_t n, double attack, float gain, Wave wave) {
    Samples out(n);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / sampleRate;
        double v = wave(t);
        // The weight climbs from 0 at the start through 0.5 at half the attack to 1 at its end, so
        // the sound does not begin with a click.
        if (attack > 0 && t < attack) v *= (1 - std::cos(kPi * t / attack)) / 2;
        // Counted from n - i, this is still one sample long at the last sample, whose weight is
        // about 0.003.
        double remaining = static_cast<double>(n - i) / sampleRate;
        if (remaining < kFade) v *= remaining / kFade;
        out[i] = static_cast<float>(v);
    }
    // Normalizing after the fades makes the gain the peak of the shaped sound, not of the raw
    // wave.
    return normalized(std::move(out), gain);
}

// A sine whose frequency glides linearly from `from` to `to`; the phase is
// advanced before each sample.
template <class Envelope>
Samples glide(double from, double to, double duration, double attack, float gain, Envelope envelope) {
    // The phase is summed step by step because the frequency changes: sin(2 * pi * f * t) with a
    // gliding f would sweep twice as fast as intended.
    double phase = 0;
    return generate(lengthOf(duration), attack, gain, [&](double t) {
        double f = from + (to - from) * std::min(t / duration, 1.0);
        phase += 2 * kPi * f / sampleRate;
        return std::sin(phase) * envelope(t);
    });
}

}  // namespace

double Noise::next() {
    // The multiplication wraps modulo 2^64 by design. The lowest 11 bits are dropped because they
    // repeat soonest in such a generator; a remainder of 1,500,000 then gives 0.5.
    state = state * 0x5851f42d4c957f2dULL + 0x14057b7ef767814fULL;
    return static_cast<double>((state >> 11) % 2000000) / 1000000.0 - 1;
}

Samples normalized(Samples samples, float gain) {
    float peak = 0;
    for (float x : samples) peak = std::max(peak, std::fabs(x));
    // The floor avoids dividing by zero on silence. A peak below it stays under the gain: 0.00005
    // with gain 0.5 comes out as 0.25.
    if (peak <= 0.0001f) peak = 0.0001f;
    for (float& x : samples) x = gain * (x / peak);
    return samples;
}

// The two overtones fade much faster than the fundamental, so a bright strike turns into a nearly
// pure tone: at 0.1 s the fundamental is still at 0.58, the highest partial at 0.002.
Samples mallet(double frequency, double duration, float gain) {
    double w = 2 * kPi * frequency;
    return generate(lengthOf(duration), 0.004, gain, [w](double t) {
        return std::sin(w * t) * std::exp(-5.5 * t) + 0.32 * std::sin(3.99 * w * t) * std::exp(-16 * t) +
               0.1 * std::sin(9.2 * w * t) * std::exp(-40 * t);
    });
}

Samples bell(double frequency, double duration, float gain) {
    struct Partial { double ratio, amplitude, decay; };
    static constexpr Partial partials[] = {{1, 1.0, 2.2}, {2, 0.5, 3.0}, {2.76, 0.32, 3.8}, {4.07, 0.16, 5.5}, {5.4, 0.08, 8.0}};
    double w = 2 * kPi * frequency;
    return generate(lengthOf(duration), 0.006, gain, [w](double t) {
        double v = 0;
        for (const Partial& p : partials) v += p.amplitude * std::sin(p.ratio * w * t) * std::exp(-p.decay * t);
        return v;
    });
}

Samples pop(double from, double to, double duration, float gain) {
    return glide(from, to, duration, 0.003, gain, [](double t) { return std::exp(-28 * t); });
}

Samples thud(double from, double to, double duration, float gain) {
    return glide(from, to, duration, 0.004, gain, [](double t) { return std::exp(-18 * t); });
}

Samples tick(float gain) {
    Noise noise{Noise::tickSeed};
    double y = 0;
    return generate(1543, 0.0006, gain, [&](double t) {
        // A one-pole low-pass: y moves 35% of the way to each new noise value, which softens the
        // hiss.
        y += 0.35 * (noise.next() - y);
        return 0.5 * std::sin(2 * kPi * 2300 * t) * std::exp(-260 * t) + 0.8 * y * std::exp(-220 * t);
    });
}

Samples thump(float gain) {
    // 3969 samples last 0.09 s. The pitch starts at 135 Hz and settles towards 95 Hz.
    return generate(3969, 0.002, gain, [](double t) {
        return std::sin(2 * kPi * t * (95 + 40 * std::exp(-60 * t))) * std::exp(-38 * t);
    });
}

Samples whoosh(double duration, float gain) {
    Noise noise{Noise::whooshSeed};
    double y = 0;
    return generate(lengthOf(duration), 0, gain, [&](double t) {
        // h goes from 0 to 1 at the midpoint and back, steering both loudness and filter, so the
        // noise is loudest and brightest in the middle. It starts at zero, hence no attack.
        double h = std::sin(kPi * t / duration);
        y += (0.02 + 0.28 * h) * (noise.next() - y);
        return h * h * y;
    });
}

Samples swell(double duration, float gain) {
    struct Partial { double frequency, amplitude; };
    static constexpr Partial partials[] = {{293.66, 1.0}, {440, 0.7}, {659.25, 0.5}, {739.99, 0.35}, {1174.66, 0.12}};
    return generate(lengthOf(duration), 0, gain, [](double t) {
        double rise = std::sin(std::min(t / 0.35, 1.0) * kPi / 2);
        // The decay starts from 1 at 0.35 s, just where the rise reaches 1, so the two join
        // without a jump.
        double fall = t >= 0.35 ? std::exp(-1.7 * (t - 0.35)) : 1;
        double v = 0;
        for (const Partial& p : partials) v += p.amplitude * std::sin(2 * kPi * p.frequency * t);
        return rise * fall * v;
    });
}

Samples mix(const std::vector<Layer>& layers) {
    size_t length = 0;
    // The latest end of any layer sets the length, which keeps the additions below in bounds; for
    // success that is the third note, at about 1.08 s.
    for (const Layer& layer : layers) length = std::max(length, lengthOf(layer.offset) + layer.samples.size());
    Samples out(length, 0.0f);
    for (const Layer& layer : layers) {
        size_t start = lengthOf(layer.offset);
        for (size_t i = 0; i < layer.samples.size(); ++i) out[start + i] += layer.samples[i];
    }
    // Overlapping layers can sum past 1; tanh turns 1.2 into 0.83, but also 0.5 into 0.46, so a
    // layer's gain is not its final peak.
    for (float& x : out) x = static_cast<float>(std::tanh(static_cast<double>(x)));
    return out;
}

Samples samples(const Name& name) {
    using Kind = Name::Kind;
    switch (name.kind) {
        // An index outside the scale plays the nearest end: 7 gives 1174.66 Hz.
        case Kind::note: return mallet(scale[std::clamp(name.noteIndex, 0, 5)], 0.7, 0.55f);
        case Kind::wake: return mix({{bell(293.66, 1.4, 0.45f), 0}, {bell(587.33, 1.0, 0.22f), 0.04}});
        case Kind::eyesOpen: return mix({{pop(330, 620, 0.11, 0.5f), 0}, {mallet(880, 0.6, 0.4f), 0.07}});
        case Kind::pop: return pop(260, 700, 0.09, 0.5f);
        case Kind::tick: return tick(0.32f);
        case Kind::snap: return mix({{tick(0.5f), 0}, {thump(0.5f), 0}});
        case Kind::success:
            return mix({{mallet(587.33, 0.55, 0.5f), 0}, {mallet(739.99, 0.55, 0.5f), 0.09}, {mallet(1174.66, 0.9, 0.5f), 0.18}});
        case Kind::error: return mix({{thud(240, 190, 0.14, 0.45f), 0}, {thud(190, 150, 0.18, 0.4f), 0.13}});
        case Kind::whoosh: return whoosh(0.42, 0.35f);
        case Kind::swell: return swell(2.2, 0.5f);
        case Kind::key: return mix({{tick(0.4f), 0}, {mallet(1318.5, 0.18, 0.18f), 0}});
    }
    return {};
}

}  // namespace quillaro::SoundSynth
