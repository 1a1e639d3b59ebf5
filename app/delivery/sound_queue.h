// Where the sound engine does its audio work: one task at a time, in order of
// the time each is due. SerialSoundQueue is the real one, a thread of its own
// named "quillaro.sound"; tests use one whose time moves only when they say.
#pragma once

#include <functional>

#include "core/base/serial_queue.h"

namespace quillaro::app {

class SoundQueue {
public:
    using Task = std::function<void()>;
    virtual ~SoundQueue() = default;
    // Runs `task` on the queue `seconds` from now.
    virtual void after(double seconds, Task task) = 0;
    // Runs nothing further, not even what the task running now asks for,
    // and waits for that task.
    virtual void stop() {}
};

class SerialSoundQueue final : public SoundQueue {
public:
    SerialSoundQueue() : queue_("quillaro.sound") {}
    void after(double seconds, Task task) override { queue_.asyncAfter(seconds, std::move(task)); }
    void stop() override { queue_.stop(); }

private:
    SerialQueue queue_;
};

}  // namespace quillaro::app
