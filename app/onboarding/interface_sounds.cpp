/*
 * Passes each request straight to the engine; the fixed false marks it as no alert.
 */
#include "app/onboarding/interface_sounds.h"

#include "app/delivery/sound_engine.h"

namespace quillaro::app {

void EngineInterfaceSounds::play(SoundSynth::Name name, float volume, float pan, double after) {
    engine_.play(name, volume, pan, after, false);
}

}  // namespace quillaro::app
