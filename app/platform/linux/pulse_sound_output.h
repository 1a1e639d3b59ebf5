// The mix played through the desktop's audio server (PulseAudio, or
// PipeWire's PulseAudio service) over libpulse. Each start connects afresh,
// so a server restarted since the last sound (pulseaudio -k, an upgrade) is
// reached again. The connection runs on a thread of its own, whose loop
// waits on the server only up to a time limit and wakes whenever stop() asks:
// a start that gets no answer within kAnswerWait fails, and stop() and the
// end never wait for the server, whatever it does (a stopped server never
// answers at all).
#pragma once

#include <memory>

#include "app/platform/sound_output.h"

namespace quillaro::app {

class PulseSoundOutput : public SoundOutput {
public:
    // How long a start waits for the server to take the stream.
    static constexpr double kAnswerWait = 2.0;

    PulseSoundOutput() = default;
    ~PulseSoundOutput() override;

    quillaro::Status start(Source source) override;
    void stop() override;
    bool isRunning() const override;
    std::string formatDescription() const override;

    struct Connection;  // one start's stream and its thread

private:
    std::shared_ptr<Connection> connection_;
};

}  // namespace quillaro::app
