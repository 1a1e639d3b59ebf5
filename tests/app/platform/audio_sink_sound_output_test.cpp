#include "app/platform/linux/audio_sink_sound_output.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTemporaryDir>

namespace quillaro::app {

// With no audio server to reach, starting fails at once with a reason
// instead of blocking, and every later start fails the same way.
TEST(AudioSinkSoundOutput, WithoutAnAudioServerStartingFailsAtOnce) {
    QTemporaryDir runtime;
    ::setenv("PULSE_SERVER", qPrintable(runtime.filePath(QStringLiteral("no-server"))), 1);
    ::setenv("PULSE_RUNTIME_PATH", qPrintable(runtime.path()), 1);
    AudioSinkSoundOutput output;
    int pulled = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto started = output.start([&](int16_t*, size_t) { ++pulled; });
        ASSERT_FALSE(started.ok());
        EXPECT_FALSE(started.error().message.empty());
        EXPECT_FALSE(output.isRunning());
    }
    EXPECT_EQ(pulled, 0);
}

}  // namespace quillaro::app
