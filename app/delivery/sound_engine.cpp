/*
 * Turns a request for a sound into a task on the sound queue, which opens the output if needed,
 * hands the samples to the mixer and schedules a check that closes the output again. buffers_ and
 * started_ need no lock because only tasks on that queue touch them. The problem text has a lock
 * of its own, since whoever sets the report may be on another thread than the queue that finds the
 * failure.
 */
#include "app/delivery/sound_engine.h"

#include "core/base/file_io.h"
#include "core/base/system_log.h"

namespace quillaro::app {

using Name = SoundSynth::Name;

SoundEngine::SoundEngine(std::unique_ptr<SoundOutput> output, const UserDefaults& defaults,
                         std::unique_ptr<SoundQueue> queue)
    : defaults_(defaults), output_(std::move(output)), queue_(std::move(queue)) {}

// The queue stays while it stops: the task running now may still ask it for
// the output's close.
SoundEngine::~SoundEngine() { queue_->stop(); }

bool SoundEngine::isEnabled() const { return defaults_.boolValue("interfaceSounds", true); }

void SoundEngine::play(Name name, float volume, float pan, double after, bool alert) {
    // Checked here and not again in start(), so a sound already scheduled still plays after
    // muting.
    if (muted() || (!alert && !isEnabled())) return;
    queue_->after(after, [this, name, volume, pan] { start(name, volume, pan); });
}

void SoundEngine::playAlert(Alert::Kind kind) {
    switch (kind) {
    case Alert::Kind::needsPermission:
        // The notes are separate tasks, so each takes its own mixer voice and the second does not
        // cut the first off.
        play(Name::note(3), 0.8f, 0, 0, true);
        play(Name::note(4), 0.8f, 0, 0.11, true);
        break;
    case Alert::Kind::waitingReply:
        play(Name::note(2), 0.7f, 0, 0, true);
        play(Name::note(3), 0.7f, 0, 0.11, true);
        break;
    case Alert::Kind::finished:
        play(Name::of(Name::Kind::success), 0.7f, 0, 0, true);
        break;
    case Alert::Kind::error:
        play(Name::of(Name::Kind::error), 0.8f, 0, 0, true);
        break;
    }
}

void SoundEngine::selfTest(std::function<void(std::string)> done) {
    playAlert(Alert::Kind::finished);
    // The finished alert's own close comes at least 1.5 s after it starts, so at 0.6 s the engine
    // has not yet closed the output that sound opened.
    queue_->after(0.6, [this, done = std::move(done)] {
        auto flag = [](bool on) { return on ? "true" : "false"; };
        done(std::string("muted=") + flag(muted()) + " engineRunning=" + flag(output_->isRunning()) +
             " playing=" + flag(mixer_.isPlaying()) + " output=" + output_->formatDescription());
    });
}

bool SoundEngine::ensureRunning() {
    if (output_->isRunning()) return true;
    Status started = output_->start([this](int16_t* out, size_t frames) { mixer_.render(out, frames); });
    if (started) {
        setProblem({});
        return true;
    }
    logToSystem("sound couldn't start: " + started.error().message);
    setProblem(started.error().message);
    return false;
}

void SoundEngine::setProblem(std::string problem) {
    std::lock_guard lock(problemLock_);
    // Failures in a row with the same message are reported once, though each is logged.
    if (problem == problem_) return;
    problem_ = std::move(problem);
    // Runs with problemLock_ held: the report must not call whenCannotPlay, which takes the same
    // lock.
    if (cannotPlay_) cannotPlay_(problem_);
}

void SoundEngine::whenCannotPlay(std::function<void(std::string problem)> report) {
    std::lock_guard lock(problemLock_);
    cannotPlay_ = std::move(report);
    // A failure from before the report was set is told at once, on the caller's thread.
    if (cannotPlay_ && !problem_.empty()) cannotPlay_(problem_);
}

std::shared_ptr<const SoundMixer::Samples> SoundEngine::buffer(const Name& name) {
    auto& cached = buffers_[name];
    if (!cached) cached = std::make_shared<const SoundMixer::Samples>(SoundSynth::samples(name));
    return cached;
}

void SoundEngine::start(const Name& name, float volume, float pan) {
    if (!ensureRunning()) return;
    auto samples = buffer(name);
    // Samples are mono, so their count gives the length: 22,050 at 44.1 kHz last 0.5 s, and the
    // first close check falls 2 s after the start. Read before the samples are moved away.
    const double seconds = double(samples->size()) / SoundOutput::sampleRate;
    mixer_.play(std::move(samples), volume, pan);
    closeWhenSilent(++started_, seconds + idleClose);
}

// Of sounds 4 and 5, the check for 4 finds started_ at 5 and does nothing; the check for 5 closes
// the output.
void SoundEngine::closeWhenSilent(uint64_t started, double after) {
    queue_->after(after, [this, started] {
        // A later sound closes it in its turn.
        if (started != started_ || !output_->isRunning()) return;
        // An output that fell behind still has the sound to play.
        if (mixer_.isPlaying()) return closeWhenSilent(started, idleClose);
        output_->stop();
    });
}

// The path is captured by value because the callback runs later, on the sound queue.
void writeSoundSelfTest(SoundEngine& engine, const std::filesystem::path& path) {
    engine.selfTest([path](std::string report) { (void)writeFileAtomically(path, report, 0600); });
}

}  // namespace quillaro::app
