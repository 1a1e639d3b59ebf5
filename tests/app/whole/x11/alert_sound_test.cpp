// The alert sound through a real audio server: Quillaro with sound on plays
// each held request's alert through a private PulseAudio, and holds its
// stream there only while the sound plays, then as long as the mix stays
// silent for a moment: between alerts the server lists no stream of ours.
// The server may end and come back (pulseaudio -k, an upgrade), or stop
// answering: alerts sound again once it is back, and the app never waits
// on it, at its end neither.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/whole/x11/whole_app.h"
#include "app_support/audio_server.h"

namespace quillaro::testing {
namespace {

// Quillaro with sound on, beside an audio server of its own.
class WholeAppSound : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ready());
        writeTextFile(whole.paths.settingsFile(), R"({"soundEnabled": true})");
    }
    // A held permission request of chat `chat`, whose alert sounds.
    HookCall alert(const std::string& chat) { return whole.sample("claude", "PermissionRequest.json", chat); }
    // Whether the server comes to hold one stream of ours: an alert sounds.
    bool sounding() { return eventually([&] { return server.streams() == 1; }, 20); }

    AudioServer server;
    WholeApp whole{server.environment()};
};

TEST_F(WholeAppSound, TheAudioServerHoldsAStreamOnlyWhileAnAlertSounds) {
    ASSERT_TRUE(whole.start());
    EXPECT_EQ(server.streams(), 0) << "a stream before any sound";

    for (const std::string chat : {"sound-first", "sound-second"}) {
        SCOPED_TRACE(chat);
        HookCall held = alert(chat);
        ASSERT_TRUE(sounding()) << "the alert opened no stream";
        // The two notes last a fraction of a second; the stream closes a second or two after.
        EXPECT_TRUE(eventually([&] { return server.streams() == 0; }, 6)) << "the stream stayed open";
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_EQ(server.streams(), 0) << "a stream opened again with nothing to play";
    }
    EXPECT_EQ(whole.stop(), 0);
}

// The audio server ends while an alert sounds and is started again: an
// alert while it is away plays nothing, and the next once it is back sounds.
TEST_F(WholeAppSound, AlertsSoundAgainOnceTheAudioServerIsBack) {
    ASSERT_TRUE(whole.start());
    HookCall first = alert("sound-before");
    ASSERT_TRUE(sounding()) << "the alert opened no stream";
    server.end(SIGTERM);
    HookCall away = alert("sound-away");
    ASSERT_TRUE(eventually([] { return visibleWindow("Quillaro alert").has_value(); }, 20));
    std::this_thread::sleep_for(std::chrono::seconds(1));  // its notes tried the server that is away
    ASSERT_TRUE(server.start());
    HookCall back = alert("sound-back");
    EXPECT_TRUE(sounding()) << "no sound once the server was back";
    EXPECT_EQ(whole.stop(), 0);
}

// The audio server stops answering (SIGSTOP) while an alert sounds, or just
// before one: ended as at logout, the app saves and ends within a few
// seconds all the same, the server standing still.
TEST_F(WholeAppSound, TheAppEndsWhileTheAudioServerStandsStill) {
    for (const bool sounding : {true, false}) {
        SCOPED_TRACE(sounding ? "while it sounds" : "before it sounds");
        ASSERT_TRUE(whole.start());
        const std::string chat = sounding ? "still-sounding" : "still-before";
        if (!sounding) server.pause();
        HookCall held = alert(chat);
        if (sounding) {
            ASSERT_TRUE(this->sounding()) << "the alert opened no stream";
            server.pause();
        }
        ASSERT_TRUE(eventually([] { return visibleWindow("Quillaro alert").has_value(); }, 20));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ::kill(whole.pid(), SIGTERM);
        const std::optional<int> code = whole.exitCodeWithin(5);
        server.resume();
        EXPECT_EQ(code, 0) << "it did not end within 5 s";
        EXPECT_NE(readTextFile(whole.paths.sessionsFile()).find(chat), std::string::npos) << "the chat was not saved";
        EXPECT_TRUE(eventually([&] { return held.ended(); }, 10)) << "the helper still waits";
        ASSERT_TRUE(eventually([&] { return server.streams() == 0; }, 10));
    }
}

}  // namespace
}  // namespace quillaro::testing
