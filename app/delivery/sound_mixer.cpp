/*
 * Adds up voices that each hold shared samples, a read position and a gain per side, and lets go
 * of a voice's samples once they are read to the end, which is how isPlaying tells silence.
 */
#include "app/delivery/sound_mixer.h"

#include <algorithm>

namespace quillaro::app {

int SoundMixer::play(std::shared_ptr<const Samples> samples, float volume, float pan) {
    pan = std::clamp(pan, -1.0f, 1.0f);
    std::lock_guard lock(mutex_);
    const int index = nextVoice_;
    nextVoice_ = (nextVoice_ + 1) % voiceCount;
    // Volume 0.8 at pan 0.5 gives left 0.8 * 0.5 = 0.4 and right 0.8 * 1 = 0.8.
    voices_[index] = {std::move(samples), 0, volume * std::min(1.0f, 1.0f - pan), volume * std::min(1.0f, 1.0f + pan)};
    return index;
}

void SoundMixer::render(int16_t* out, size_t frames) {
    std::lock_guard lock(mutex_);
    mix_.assign(frames * channels, 0.0f);
    for (Voice& voice : voices_) {
        if (!voice.samples) continue;
        const Samples& samples = *voice.samples;
        // A voice read to its end is reset below, so position never passes the size and the
        // subtraction cannot wrap.
        const size_t count = std::min(frames, samples.size() - voice.position);
        for (size_t i = 0; i < count; ++i) {
            const float x = samples[voice.position + i];
            mix_[2 * i] += x * voice.left;
            mix_[2 * i + 1] += x * voice.right;
        }
        voice.position += count;
        if (voice.position >= samples.size()) voice.samples.reset();
    }
    for (size_t i = 0; i < mix_.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(mix_[i] * masterGain, -1.0f, 1.0f) * 32767.0f);
}

bool SoundMixer::isPlaying() const {
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(), [](const Voice& voice) { return voice.samples != nullptr; });
}

}  // namespace quillaro::app
