/*
 * Drives a SoundMixer by hand, with no output device. Each test starts voices with play(), pulls
 * interleaved left and right samples through render(), and compares them with level(). The samples
 * of a voice are constant, so a result depends only on volume, pan, how many voices overlap and
 * the frame where each one ends.
 */
#include "app/delivery/sound_mixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillaro::app {
namespace {

std::shared_ptr<const SoundMixer::Samples> constant(float value, size_t count) {
    return std::make_shared<const SoundMixer::Samples>(count, value);
}

// Does not clamp, so x times masterGain has to stay within ±1.
int16_t level(float x) { return static_cast<int16_t>(x * SoundMixer::masterGain * 32767.0f); }

std::vector<int16_t> render(SoundMixer& mixer, size_t frames) {
    // The filler 123 makes a sample the mixer left unwritten fail the checks for 0.
    std::vector<int16_t> out(frames * 2, 123);
    mixer.render(out.data(), frames);
    return out;
}

TEST(SoundMixer, PansAndScalesEachVoiceAndSumsThem) {
    struct Case {
        float pan;
        float left;
        float right;
    };
    // Pan lowers only the channel it moves away from. The voice is 0.5 · 0.8 = 0.4 in both at the
    // centre; pan 0.5 leaves the left 0.4 · (1 − 0.5) = 0.2 and the right 0.4.
    for (const Case& c : {Case{0, 0.4f, 0.4f}, Case{-1, 0.4f, 0}, Case{1, 0, 0.4f}, Case{0.5f, 0.2f, 0.4f},
                          Case{-0.25f, 0.4f, 0.3f}}) {
        SoundMixer mixer;
        mixer.play(constant(0.5f, 10), 0.8f, c.pan);
        auto out = render(mixer, 4);
        EXPECT_EQ(out[0], level(c.left)) << "pan " << c.pan;
        EXPECT_EQ(out[1], level(c.right)) << "pan " << c.pan;
    }

    SoundMixer mixer;
    mixer.play(constant(0.25f, 3), 1, 0);
    mixer.play(constant(0.5f, 5), 1, 0);
    auto out = render(mixer, 6);
    EXPECT_EQ(out[4], level(0.75f));  // frame 2: both voices
    EXPECT_EQ(out[6], level(0.5f));   // frame 3: the first has ended
    EXPECT_EQ(out[10], 0);            // frame 5: silence after the last
    EXPECT_FALSE(mixer.isPlaying());
}

TEST(SoundMixer, ClampsTheMixAndPlaysASoundAcrossRenders) {
    SoundMixer mixer;
    // Three voices of −1 sum to −3, which masterGain must leave at or below −1 for the clamp to
    // show.
    for (int i = 0; i < 3; ++i) mixer.play(constant(-1, 100), 1, 0);
    auto loud = render(mixer, 60);
    EXPECT_EQ(loud[0], -32767);
    EXPECT_TRUE(mixer.isPlaying());
    auto rest = render(mixer, 60);
    // The first render took frames 0 to 59, so index 39 here is 60 + 39 = 99, the last of 100.
    EXPECT_EQ(rest[2 * 39], -32767);  // frame 99 of the sounds
    EXPECT_EQ(rest[2 * 40], 0);
    EXPECT_FALSE(mixer.isPlaying());
}

TEST(SoundMixer, TheEleventhSoundTakesTheFirstVoiceAndCutsItsSoundOff) {
    SoundMixer mixer;
    std::vector<int> voices;
    // Only the first sound is loud: had it survived, the mix would be about 0.6 instead of 0.1.
    for (int i = 0; i < 11; ++i) voices.push_back(mixer.play(constant(i == 0 ? 0.5f : 0.01f, 1000), 1, 0));
    EXPECT_EQ(voices, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    auto out = render(mixer, 1);
    EXPECT_EQ(out[0], level(10 * 0.01f));
}

}  // namespace
}  // namespace quillaro::app
