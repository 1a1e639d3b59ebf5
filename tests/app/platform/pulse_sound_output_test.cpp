#include "app/platform/linux/pulse_sound_output.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "app_support/audio_server.h"

namespace quillaro::app {
namespace {

// Seconds `action` took.
template <typename Action>
double secondsOf(Action&& action) {
    const auto begun = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
}

void playThrough(const testing::AudioServer& server) {
    for (const auto& [name, value] : server.environment()) ::setenv(name.c_str(), value.c_str(), 1);
}

// Counts the pulls of a silent mix.
struct SilentSource {
    SoundOutput::Source source() {
        return [this](int16_t* frames, size_t count) {
            std::fill_n(frames, count * SoundOutput::channels, int16_t(0));
            ++pulls;
        };
    }
    std::atomic<int> pulls = 0;
};

// With no audio server to reach, starting fails at once with a reason
// instead of blocking, and every later start fails the same way.
TEST(PulseSoundOutput, WithoutAnAudioServerStartingFailsAtOnce) {
    QTemporaryDir runtime;
    ::setenv("PULSE_SERVER", qPrintable(runtime.filePath(QStringLiteral("no-server"))), 1);
    ::setenv("PULSE_RUNTIME_PATH", qPrintable(runtime.path()), 1);
    PulseSoundOutput output;
    int pulled = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const double took = secondsOf([&] {
            auto started = output.start([&](int16_t*, size_t) { ++pulled; });
            ASSERT_FALSE(started.ok());
            EXPECT_FALSE(started.error().message.empty());
        });
        EXPECT_LT(took, 1);
        EXPECT_FALSE(output.isRunning());
    }
    EXPECT_EQ(pulled, 0);
}

// Ended while it plays, as the app's own end at quit or logout ends it: the
// server's stream goes with it. A few rounds give a race its chance.
TEST(PulseSoundOutput, EndsWhileItPlays) {
    testing::AudioServer server;
    ASSERT_TRUE(server.ready());
    playThrough(server);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        SilentSource mix;
        {
            PulseSoundOutput output;
            ASSERT_TRUE(output.start(mix.source()).ok());
            ASSERT_TRUE(testing::eventually([&] { return mix.pulls > 0 && server.streams() == 1; }, 10));
        }
        EXPECT_TRUE(testing::eventually([&] { return server.streams() == 0; }, 10)) << "the stream outlived the output";
    }
}

// The audio server ends while a sound plays (pulseaudio -k, a crash, an
// upgrade) and comes back: the output stops, a start while it is away
// fails, and the first start once it is back plays through it.
TEST(PulseSoundOutput, ARestartedServerIsReachedAtTheNextStart) {
    testing::AudioServer server;
    ASSERT_TRUE(server.ready());
    playThrough(server);
    PulseSoundOutput output;
    for (int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        SilentSource mix;
        ASSERT_TRUE(output.start(mix.source()).ok());
        ASSERT_TRUE(testing::eventually([&] { return mix.pulls > 0 && server.streams() == 1; }, 10));
        server.end(signal);
        EXPECT_TRUE(testing::eventually([&] { return !output.isRunning(); }, 10)) << "still running without a server";
        EXPECT_FALSE(output.start(mix.source()).ok());
        ASSERT_TRUE(server.start());
        SilentSource again;
        ASSERT_TRUE(output.start(again.source()).ok()) << "the server that came back was not reached";
        EXPECT_TRUE(testing::eventually([&] { return again.pulls > 0 && server.streams() == 1; }, 10));
        output.stop();
        EXPECT_TRUE(testing::eventually([&] { return server.streams() == 0; }, 10));
    }
}

// The audio server stops answering (SIGSTOP) before a start or while a
// sound plays: the start fails within its wait, and neither a stop nor the
// output's end waits for the server. Once it goes on, it holds no stream of ours.
TEST(PulseSoundOutput, AServerThatStopsAnsweringNeverHoldsTheCaller) {
    testing::AudioServer server;
    ASSERT_TRUE(server.ready());
    playThrough(server);
    SilentSource mix;
    server.pause();
    {
        PulseSoundOutput output;
        const double took = secondsOf([&] {
            auto started = output.start(mix.source());
            ASSERT_FALSE(started.ok());
            EXPECT_EQ(started.error().message, "the audio server did not answer");
        });
        EXPECT_LT(took, PulseSoundOutput::kAnswerWait + 1.5);
    }
    server.resume();

    auto output = std::make_unique<PulseSoundOutput>();
    ASSERT_TRUE(output->start(mix.source()).ok());
    ASSERT_TRUE(testing::eventually([&] { return mix.pulls > 0 && server.streams() == 1; }, 10));
    server.pause();
    EXPECT_LT(secondsOf([&] { output->stop(); }), 0.5);
    ASSERT_FALSE(output->start(mix.source()).ok());
    const int pulls = mix.pulls;
    EXPECT_LT(secondsOf([&] { output.reset(); }), 0.5);
    server.resume();
    EXPECT_TRUE(testing::eventually([&] { return server.streams() == 0; }, 10)) << "a stream outlived the output";
    EXPECT_EQ(mix.pulls, pulls) << "the mix was pulled after the end";
}

}  // namespace
}  // namespace quillaro::app
