// The mix written to a WAV file in real time, in place of the audio server:
// the file grows by the frames that would have played, so a sound started
// 0.11 s after another lands 0.11 s later in the file. The header is kept
// up to date after every block, so the file can be read while it grows.
// The first start makes the file afresh; while the output is stopped the
// file stays as it is, and a later start goes on at its end.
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
    void stop() override;
    bool isRunning() const override { return running_; }
    std::string formatDescription() const override;

private:
    void run(int fd, Source source);

    std::filesystem::path path_;
    bool made_ = false;    // the file was made by a start
    uint64_t frames_ = 0;  // in the file; the writer's while it runs
    std::atomic<bool> running_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace quillaro::app
