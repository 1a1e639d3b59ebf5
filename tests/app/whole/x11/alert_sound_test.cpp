// The alert sound through a real audio server: Quillaro with sound on plays
// each held request's alert through a private PulseAudio, and holds its
// stream there only while the sound plays, then as long as the mix stays
// silent for a moment: between alerts the server lists no stream of ours.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/whole/x11/whole_app.h"
#include "app_support/audio_server.h"

namespace quillaro::testing {
namespace {

TEST(WholeAppSound, TheAudioServerHoldsAStreamOnlyWhileAnAlertSounds) {
    AudioServer server;
    ASSERT_TRUE(server.ready());
    WholeApp whole(server.environment());
    writeTextFile(whole.paths.settingsFile(), R"({"soundEnabled": true})");
    ASSERT_TRUE(whole.start());
    EXPECT_EQ(server.streams(), 0) << "a stream before any sound";

    for (const std::string chat : {"sound-first", "sound-second"}) {
        SCOPED_TRACE(chat);
        HookCall held = whole.sample("claude", "PermissionRequest.json", chat);
        ASSERT_TRUE(eventually([&] { return server.streams() == 1; }, 20)) << "the alert opened no stream";
        // The two notes last a fraction of a second; the stream closes a second or two after.
        EXPECT_TRUE(eventually([&] { return server.streams() == 0; }, 6)) << "the stream stayed open";
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_EQ(server.streams(), 0) << "a stream opened again with nothing to play";
    }
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
