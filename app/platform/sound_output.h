// Where the sound engine's mix goes: the desktop's audio server, or a WAV
// file when QUILLARO_SOUND_FILE names one (for tests and checks by ear).
// Once started, the output pulls 16-bit stereo frames at 44.1 kHz from its
// source on a thread of its own and never blocks the caller; stopped, it
// holds no stream open and pulls nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/base/result.h"

namespace quillaro::app {

class SoundOutput {
public:
    // Fills `frames` interleaved left/right frames.
    using Source = std::function<void(int16_t* out, size_t frames)>;

    // The one stream format: 16-bit samples, two channels, 44.1 kHz.
    static constexpr int sampleRate = 44100;
    static constexpr int channels = 2;

    virtual ~SoundOutput() = default;

    // Starts pulling from `source`; the error says why the output cannot play.
    // Starting again after the output stopped (the audio server went away)
    // starts it afresh.
    virtual quillaro::Status start(Source source) = 0;
    // Closes the stream; start() opens it again.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // The stream's format in words, for the sound self-test.
    virtual std::string formatDescription() const = 0;

    // The WAV file named by QUILLARO_SOUND_FILE, else the audio server.
    static std::unique_ptr<SoundOutput> forThisDesktop();
};

}  // namespace quillaro::app
