// SoundMixer: ten voices summed into one stereo stream at 44.1 kHz. A new
// sound takes the voices in turn and cuts off whatever its voice still played,
// so up to ten sounds overlap. The output pulls frames on its own thread while
// the sound queue starts voices; one lock keeps the two apart.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "app/platform/sound_output.h"

namespace quillaro::app {

class SoundMixer {
public:
    using Samples = std::vector<float>;

    static constexpr int voiceCount = 10;
    static constexpr int channels = SoundOutput::channels;
    // The level of the whole mix, so that a few full-scale sounds together
    // stay clear of clipping.
    static constexpr float masterGain = 0.85f;

    // Starts a mono sound on the next voice and returns that voice's index.
    // volume: 0…1; pan: -1 (left) … 1 (right). At pan 0 both sides carry the
    // sound at full level; panning lowers the far side only.
    int play(std::shared_ptr<const Samples> samples, float volume, float pan);

    // Writes `frames` interleaved left/right 16-bit frames: the sum of the
    // sounding voices times the master gain, clamped to [-1, 1] and scaled by
    // 32,767. Silence where nothing sounds.
    void render(int16_t* out, size_t frames);

    bool isPlaying() const;

private:
    struct Voice {
        std::shared_ptr<const Samples> samples;
        size_t position = 0;
        float left = 0;
        float right = 0;
    };

    mutable std::mutex mutex_;
    std::array<Voice, voiceCount> voices_;
    int nextVoice_ = 0;
    std::vector<float> mix_;
};

}  // namespace quillaro::app
