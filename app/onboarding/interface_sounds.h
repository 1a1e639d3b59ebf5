// InterfaceSounds: where the onboarding hands its interface sounds. The
// engine decides, when each sound is asked for, whether it plays (muted, or
// the user default "interfaceSounds" false: nothing).
#pragma once

#include "core/sound/sound_synth.h"

namespace quillaro::app {

class SoundEngine;

class InterfaceSounds {
public:
    virtual ~InterfaceSounds() = default;
    // `name` at `volume` and `pan` (-1 left … 1 right), `after` seconds from now.
    virtual void play(SoundSynth::Name name, float volume, float pan, double after) = 0;
};

// Plays through the application's sound engine, never as an alert.
class EngineInterfaceSounds final : public InterfaceSounds {
public:
    explicit EngineInterfaceSounds(SoundEngine& engine) : engine_(engine) {}
    void play(SoundSynth::Name name, float volume, float pan, double after) override;

private:
    SoundEngine& engine_;
};

}  // namespace quillaro::app
