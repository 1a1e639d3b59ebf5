// A sound output for tests: nothing plays; the test pulls the mix itself with
// pull(), and decides whether starting works.
#pragma once

#include <vector>

#include "app/platform/sound_output.h"

namespace quillaro::app {

class FakeSoundOutput : public SoundOutput {
public:
    quillaro::Status start(Source source) override {
        ++starts;
        if (!startError.empty()) return quillaro::Error{startError};
        source_ = std::move(source);
        return quillaro::success();
    }
    bool isRunning() const override { return source_ != nullptr; }
    std::string formatDescription() const override { return "2 ch, 44100 Hz, Int16, fake"; }

    // The next `frames` stereo frames of the mix; empty while not started.
    std::vector<int16_t> pull(size_t frames) {
        std::vector<int16_t> out;
        if (!source_) return out;
        out.resize(frames * 2);
        source_(out.data(), frames);
        return out;
    }
    // Also as when the audio server goes away.
    void stop() override {
        ++stops;
        source_ = nullptr;
    }

    std::string startError;  // set to make start() fail
    int starts = 0;
    int stops = 0;

private:
    Source source_;
};

}  // namespace quillaro::app
