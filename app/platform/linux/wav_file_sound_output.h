// The mix written to a WAV file in real time, in place of the audio server:
// the file grows by the frames that would have played, so a sound started
// 0.11 s after another lands 0.11 s later in the file. The header is kept
// up to date after every block, so the file can be read while it grows.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/platform/sound_output.h"

namespace quillaro::app {

class WavFileSoundOutput : public SoundOutput {
public:
    explicit WavFileSoundOutput(std::filesystem::path path);
    ~WavFileSoundOutput() override;

    quillaro::Status start(Source source) override;
    bool isRunning() const override { return running_; }
    std::string formatDescription() const override;

private:
    void run(int fd, Source source);
    void stop();

    std::filesystem::path path_;
    std::atomic<bool> running_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace quillaro::app
