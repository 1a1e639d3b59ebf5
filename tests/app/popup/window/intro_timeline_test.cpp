// The intro as the shell runs it, seen from the card's side: a new opening
// while an intro runs starts again from the dot, and the old steps never move
// the phase.
#include <gtest/gtest.h>

#include "app/platform/fake/fake_platform.h"
#include "app/popup/intro_look.h"
#include "app/popup/window/test_window_services.h"
#include "app/store/store_fixture.h"
#include "app/windows/cursor_windows.h"

namespace quillaro::app {

namespace {

class IntroTimelineTest : public StoreTest {
protected:
    IntroTimelineTest() {
        open(false, true);
        hotkeys = std::make_unique<Hotkeys>(*fake.keys, [this] { return clock.now(); });
        windows = std::make_unique<CursorWindows>(testWindowServices(fake, *hotkeys, *store, scheduler, clock));
    }
    ~IntroTimelineTest() override { windows.reset(); }

    FakePlatform fake;
    std::unique_ptr<Hotkeys> hotkeys;
    std::unique_ptr<CursorWindows> windows;
};

}  // namespace

TEST_F(IntroTimelineTest, OpeningAgainDropsTheOldStepsAndStartsFromTheDot) {
    windows->open(CardKind::spotlight, Route::home());
    scheduler.advance(0.3);
    ASSERT_EQ(windows->introPhase(), IntroPhase::face);
    EXPECT_EQ(IntroLook::spotlightFace(windows->introPhase(), windows->intro(), false).opacity, 1);

    windows->open(CardKind::spotlight, Route::home());
    EXPECT_EQ(windows->introPhase(), IntroPhase::idle);
    EXPECT_EQ(IntroLook::spotlightFace(windows->introPhase(), windows->intro(), false).scale, 0.04);
    // 0.36 and 0.6 after the first opening: its eyes and morph steps would have run.
    scheduler.advance(0.06);
    EXPECT_EQ(windows->introPhase(), IntroPhase::glow);
    scheduler.advance(0.25);
    EXPECT_EQ(windows->introPhase(), IntroPhase::face);
    // The second opening's own steps still come, on its own clock.
    scheduler.advance(0.3);
    EXPECT_EQ(windows->introPhase(), IntroPhase::morph);
    EXPECT_EQ(IntroLook::spotlightFace(windows->introPhase(), windows->intro(), false).rect,
              WindowPlacement::spotlightAvatar);
    scheduler.advance(0.15);  // the first opening would have ended here
    EXPECT_EQ(windows->introPhase(), IntroPhase::morph);
    scheduler.advance(0.3);
    EXPECT_EQ(windows->introPhase(), IntroPhase::done);
}

}  // namespace quillaro::app
