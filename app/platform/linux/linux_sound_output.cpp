// The sound output of a Linux desktop.
#include <cstdlib>

#include "app/platform/linux/pulse_sound_output.h"
#include "app/platform/linux/wav_file_sound_output.h"

namespace quillaro::app {

std::unique_ptr<SoundOutput> SoundOutput::forThisDesktop() {
    if (const char* file = std::getenv("QUILLARO_SOUND_FILE"); file && *file)
        return std::make_unique<WavFileSoundOutput>(file);
    return std::make_unique<PulseSoundOutput>();
}

}  // namespace quillaro::app
