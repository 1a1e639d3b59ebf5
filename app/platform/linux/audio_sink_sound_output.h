// The mix played through the desktop's audio server with QAudioSink. The sink
// lives on a thread of its own with its own event loop, where it pulls the
// mix; start() waits only for the sink to open, and a sink that cannot open
// (no audio server, no output device) reports it at once.
#pragma once

#include <QThread>

#include <atomic>

#include "app/platform/sound_output.h"

class QAudioSink;
class QObject;

namespace quillaro::app {

class AudioSinkSoundOutput : public SoundOutput {
public:
    AudioSinkSoundOutput();
    ~AudioSinkSoundOutput() override;

    quillaro::Status start(Source source) override;
    bool isRunning() const override { return running_; }
    std::string formatDescription() const override;

private:
    // On the sink's thread.
    quillaro::Status open(Source source);

    QThread thread_;
    QObject* context_;  // lives on thread_; owns the sink and its feed
    QAudioSink* sink_ = nullptr;
    std::atomic<bool> running_ = false;
};

}  // namespace quillaro::app
