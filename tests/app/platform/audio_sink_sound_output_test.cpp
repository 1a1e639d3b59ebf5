#include "app/platform/linux/audio_sink_sound_output.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>

#include "app_support/audio_server.h"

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

// Ended while it plays, as the app's own end at quit or logout ends it: the
// sink goes on its own thread, once, and the server's stream with it. Its
// end raced the sink's deferred delete; a few rounds give the race its chance.
TEST(AudioSinkSoundOutput, EndsWhileItPlays) {
    testing::AudioServer server;
    ASSERT_TRUE(server.ready());
    for (const auto& [name, value] : server.environment()) ::setenv(name.c_str(), value.c_str(), 1);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        std::atomic<int> pulls = 0;
        {
            AudioSinkSoundOutput output;
            ASSERT_TRUE(output.start([&](int16_t* frames, size_t count) {
                std::fill_n(frames, count * SoundOutput::channels, int16_t(0));
                ++pulls;
            }).ok());
            ASSERT_TRUE(testing::eventually([&] { return pulls > 0 && server.streams() == 1; }, 10));
        }
        EXPECT_TRUE(testing::eventually([&] { return server.streams() == 0; }, 10)) << "the stream outlived the output";
    }
}

}  // namespace quillaro::app
