#include "app/platform/linux/pulse_sound_output.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace quillaro::app {

using quillaro::Error;
using quillaro::Status;

namespace {

constexpr size_t kFrameBytes = SoundOutput::channels * sizeof(int16_t);
// How long the loop sleeps at most before it looks whether it should end.
constexpr int kIdleMicroseconds = 500'000;
// About 50 ms in the server: short enough that a sound starts when asked.
constexpr pa_usec_t kLatency = 50'000;

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

pa_sample_spec mixSpec() { return {PA_SAMPLE_S16LE, uint32_t(SoundOutput::sampleRate), uint8_t(SoundOutput::channels)}; }

// The connection's libpulse objects, let go in order. Nothing here waits on
// the server: a disconnect only closes our end.
struct Pulse {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;

    Pulse() = default;
    Pulse(const Pulse&) = delete;
    Pulse& operator=(const Pulse&) = delete;
    ~Pulse() {
        if (stream) {
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop) pa_mainloop_free(loop);
    }
};

}  // namespace

struct PulseSoundOutput::Connection {
    explicit Connection(Source source) : source_(std::move(source)) {}

    // On its own thread: connects, answers the start, plays until asked to
    // end or the server goes, and lets everything go.
    void run();
    // Any thread: after this the source is never called again, and the
    // thread ends soon after, on its own.
    void end();
    // Waits for the thread's answer to the start; absent when it is late.
    std::optional<std::optional<std::string>> answer(double seconds);

    std::atomic<bool> running = false;

private:
    // Runs the loop until `done` holds; the problem when the deadline
    // passes, an end is asked or `failed` holds first.
    std::optional<std::string> await(Pulse& pulse, double deadline, const std::function<bool()>& done,
                                     const std::function<std::optional<std::string>()>& failed);
    // One pass of the loop, sleeping at most `microseconds`; false when the loop broke.
    static bool iterate(pa_mainloop* loop, int microseconds);
    std::optional<std::string> open(Pulse& pulse);
    void answerStart(std::optional<std::string> problem);
    bool ending();
    static void write(pa_stream* stream, size_t bytes, void* self);

    Source source_;
    std::mutex mutex_;  // guards everything below; held while the source fills a buffer
    std::condition_variable answered_;
    std::optional<std::optional<std::string>> answer_;  // the start's problem, none when it plays
    bool ending_ = false;
    pa_mainloop* loop_ = nullptr;  // while it exists, for end() to wake
};

void PulseSoundOutput::Connection::run() {
    Pulse pulse;
    {
        std::lock_guard lock(mutex_);
        loop_ = pulse.loop;
    }
    std::optional<std::string> problem = pulse.loop ? open(pulse) : "the audio output could not be made";
    if (!problem) running = true;
    answerStart(problem);
    while (!problem && !ending() && PA_CONTEXT_IS_GOOD(pa_context_get_state(pulse.context)) &&
           PA_STREAM_IS_GOOD(pa_stream_get_state(pulse.stream)) && iterate(pulse.loop, kIdleMicroseconds)) {
    }
    running = false;
    std::lock_guard lock(mutex_);
    loop_ = nullptr;
}

std::optional<std::string> PulseSoundOutput::Connection::open(Pulse& pulse) {
    const double deadline = now() + kAnswerWait;
    pulse.context = pa_context_new(pa_mainloop_get_api(pulse.loop), "Quillaro");
    if (!pulse.context) return "the audio output could not be made";
    // Starting a server is the desktop's business: it could keep us waiting.
    if (pa_context_connect(pulse.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return std::string("no audio server could be reached (") + pa_strerror(pa_context_errno(pulse.context)) + ")";
    auto contextProblem = [&]() -> std::optional<std::string> {
        if (PA_CONTEXT_IS_GOOD(pa_context_get_state(pulse.context))) return std::nullopt;
        return std::string("no audio server could be reached (") + pa_strerror(pa_context_errno(pulse.context)) + ")";
    };
    if (auto problem = await(pulse, deadline,
                             [&] { return pa_context_get_state(pulse.context) == PA_CONTEXT_READY; }, contextProblem))
        return problem;

    const pa_sample_spec spec = mixSpec();
    pulse.stream = pa_stream_new(pulse.context, "Quillaro", &spec, nullptr);
    if (!pulse.stream) return std::string("the audio server refused the stream (") + pa_strerror(pa_context_errno(pulse.context)) + ")";
    pa_stream_set_write_callback(pulse.stream, &Connection::write, this);
    pa_buffer_attr buffering;
    buffering.maxlength = buffering.prebuf = buffering.minreq = buffering.fragsize = uint32_t(-1);
    buffering.tlength = uint32_t(pa_usec_to_bytes(kLatency, &spec));
    if (pa_stream_connect_playback(pulse.stream, nullptr, &buffering, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0)
        return std::string("the audio server refused the stream (") + pa_strerror(pa_context_errno(pulse.context)) + ")";
    return await(
        pulse, deadline, [&] { return pa_stream_get_state(pulse.stream) == PA_STREAM_READY; },
        [&]() -> std::optional<std::string> {
            if (auto problem = contextProblem()) return problem;
            if (PA_STREAM_IS_GOOD(pa_stream_get_state(pulse.stream))) return std::nullopt;
            return std::string("the audio server refused the stream (") + pa_strerror(pa_context_errno(pulse.context)) + ")";
        });
}

std::optional<std::string> PulseSoundOutput::Connection::await(
    Pulse& pulse, double deadline, const std::function<bool()>& done,
    const std::function<std::optional<std::string>()>& failed) {
    while (!done()) {
        if (auto problem = failed()) return problem;
        if (ending()) return "the sound was stopped";
        const double left = deadline - now();
        if (left <= 0) return "the audio server did not answer";
        if (!iterate(pulse.loop, int(std::min(left * 1e6, double(kIdleMicroseconds))) + 1))
            return "the audio output failed";
    }
    return std::nullopt;
}

bool PulseSoundOutput::Connection::iterate(pa_mainloop* loop, int microseconds) {
    return pa_mainloop_prepare(loop, microseconds) >= 0 && pa_mainloop_poll(loop) >= 0 &&
           pa_mainloop_dispatch(loop) >= 0;
}

void PulseSoundOutput::Connection::write(pa_stream* stream, size_t bytes, void* self) {
    auto& connection = *static_cast<Connection*>(self);
    void* buffer = nullptr;
    size_t size = bytes;
    if (pa_stream_begin_write(stream, &buffer, &size) < 0 || !buffer) return;
    const size_t frames = size / kFrameBytes;
    {
        std::lock_guard lock(connection.mutex_);
        if (connection.ending_) {
            pa_stream_cancel_write(stream);
            return;
        }
        connection.source_(static_cast<int16_t*>(buffer), frames);
    }
    pa_stream_write(stream, buffer, frames * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
}

void PulseSoundOutput::Connection::answerStart(std::optional<std::string> problem) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(problem);
    answered_.notify_all();
}

std::optional<std::optional<std::string>> PulseSoundOutput::Connection::answer(double seconds) {
    std::unique_lock lock(mutex_);
    answered_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return answer_.has_value(); });
    return answer_;
}

bool PulseSoundOutput::Connection::ending() {
    std::lock_guard lock(mutex_);
    return ending_;
}

void PulseSoundOutput::Connection::end() {
    std::lock_guard lock(mutex_);
    ending_ = true;
    if (loop_) pa_mainloop_wakeup(loop_);
}

PulseSoundOutput::~PulseSoundOutput() { stop(); }

Status PulseSoundOutput::start(Source source) {
    stop();
    auto connection = std::make_shared<Connection>(std::move(source));
    try {
        std::thread([connection] {
            pthread_setname_np(pthread_self(), "quillaro.audio");
            connection->run();
        }).detach();
    } catch (const std::system_error& error) {
        return Error{std::string("the audio output could not start (") + error.what() + ")"};
    }
    // The thread answers within its own time limit; one that is not even
    // scheduled by a little later is let go.
    auto answer = connection->answer(kAnswerWait + 1);
    if (answer && !*answer) {
        connection_ = std::move(connection);
        return quillaro::success();
    }
    connection->end();
    return Error{answer ? **answer : "the audio server did not answer"};
}

void PulseSoundOutput::stop() {
    if (auto connection = std::exchange(connection_, nullptr)) connection->end();
}

bool PulseSoundOutput::isRunning() const { return connection_ && connection_->running; }

std::string PulseSoundOutput::formatDescription() const { return "2 ch, 44100 Hz, Int16"; }

}  // namespace quillaro::app
