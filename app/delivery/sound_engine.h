// SoundEngine: plays the synthesized alert and interface sounds. Callers on
// the GUI thread only schedule: every sound is synthesized once per name, and
// mixed and started on the engine's own queue, so they never wait for audio.
// Two switches gate a sound when it is scheduled: `muted` (the user's sound
// setting off) silences everything; the user default "interfaceSounds"
// (true when absent) silences only the sounds not marked as alerts.
// The output runs only while there is something to play: a sound opens it,
// and it closes once the mix has been silent for `idleClose` seconds, so
// between sounds the audio server holds no stream of ours and nothing
// streams silence. An output that cannot start drops its sound, and the next
// sound tries again: the audio server may have been restarted meanwhile.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "app/delivery/sound_mixer.h"
#include "app/delivery/sound_queue.h"
#include "app/platform/sound_output.h"
#include "app/platform/user_defaults.h"
#include "app/store/store_services.h"
#include "core/sound/sound_synth.h"

namespace quillaro::app {

class SoundEngine final : public SoundControl {
public:
    static constexpr double idleClose = 1.5;

    SoundEngine(std::unique_ptr<SoundOutput> output, const UserDefaults& defaults,
                std::unique_ptr<SoundQueue> queue = std::make_unique<SerialSoundQueue>());
    ~SoundEngine() override;
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // Plays `name` `after` seconds from now at `volume` (0…1) and `pan`
    // (-1 left … 1 right). An `alert` sound ignores the interface-sound switch.
    void play(SoundSynth::Name name, float volume, float pan = 0, double after = 0, bool alert = false);
    // The alert sound of a kind: one or two notes, alerts all.
    void playAlert(Alert::Kind kind) override;
    // Any thread; replaces the report given before.
    void whenCannotPlay(std::function<void(std::string problem)> report) override;

    // Read and written from any thread.
    bool muted() const { return muted_.load(); }
    void setMuted(bool muted) override { muted_.store(muted); }
    // The user default "interfaceSounds", read afresh.
    bool isEnabled() const;

    // Plays the finished alert and, 0.6 s later, hands `done` (on the sound
    // queue) one line: "muted=… engineRunning=… playing=… output=…".
    void selfTest(std::function<void(std::string report)> done);

private:
    // On the queue.
    bool ensureRunning();
    std::shared_ptr<const SoundMixer::Samples> buffer(const SoundSynth::Name& name);
    void start(const SoundSynth::Name& name, float volume, float pan);
    // Closes the output `after` seconds from now when no sound started since
    // sound number `started` and the mix is silent by then.
    void closeWhenSilent(uint64_t started, double after);
    // Why the output cannot play, or empty once it plays again: told when it changed.
    void setProblem(std::string problem);

    const UserDefaults& defaults_;
    std::atomic<bool> muted_ = false;
    SoundMixer mixer_;
    std::unique_ptr<SoundOutput> output_;  // pulls from mixer_, so it goes first
    std::unordered_map<SoundSynth::Name, std::shared_ptr<const SoundMixer::Samples>> buffers_;
    uint64_t started_ = 0;                // sounds started
    std::mutex problemLock_;              // guards the two below, which any thread reads
    std::string problem_;                 // why the output last failed; empty while it plays
    std::function<void(std::string)> cannotPlay_;
    std::unique_ptr<SoundQueue> queue_;  // its tasks use everything above, so it goes first
};

// The developer switch QV_SOUND_TEST: runs the self-test and writes its report
// to `path` atomically; a failed write is ignored.
void writeSoundSelfTest(SoundEngine& engine, const std::filesystem::path& path);

}  // namespace quillaro::app
