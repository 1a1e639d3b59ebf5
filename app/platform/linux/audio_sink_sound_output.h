// The mix played through the desktop's audio server with QAudioSink. The sink
// lives on a thread of its own with its own event loop, where it pulls the
// mix; start() waits only for the sink to open, and a sink that cannot open
// (no audio server, no output device) reports it at once. stop() closes the
// sink, so the audio server holds no stream of ours between sounds.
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
    void stop() override;
    bool isRunning() const override { return running_; }
    std::string formatDescription() const override;

private:
    // On the sink's thread.
    quillaro::Status open(Source source);
    void close();

    QThread thread_;
    QObject* context_;  // lives on thread_; owns the sink and its feed
    QAudioSink* sink_ = nullptr;
    std::atomic<bool> running_ = false;
};

}  // namespace quillaro::app
