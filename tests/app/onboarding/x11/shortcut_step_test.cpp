// The shortcut step on a real X server: Ctrl+Alt+Space pressed for the whole
// desktop reaches the shown onboarding, which confirms it; finishing closes
// the popup the shortcut opened, and once closed, the shortcut no longer
// reaches the onboarding.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/onboarding/onboarding_controller.h"
#include "app/platform/fake/fake_platform.h"
#include "app/platform/linux/x11_global_keys.h"
#include "app/shell/quillaro_model.h"
#include "app_support/quillaro_process.h"
#include "app_support/recording_windows.h"
#include "tests/app/onboarding/onboarding_fixture.h"

namespace quillaro::testing {
namespace {

using namespace quillaro::app;

bool pressShortcut() {
    ChildProcess tool({"/usr/bin/xdotool", "key", "ctrl+alt+space"}, {});
    return tool.exitCode() == 0;
}

TEST(OnboardingShortcutStep, TheGlobalShortcutIsConfirmed) {
    TempDir home{"qv-onboarding-keys"};
    FakePlatform fakes;
    fakes.platform.keys = std::make_unique<X11GlobalKeys>();
    fakes.defaults->setBool("onboardingV1Seen", true);
    QuillaroModel app(QuillaroPaths(home.path()), fakes.platform);
    auto recording = std::make_unique<RecordingWindows>();
    auto* windows = recording.get();
    app.setWindows(std::move(recording));
    app.start();
    ASSERT_TRUE(app.shortcutRegistered());

    ManualClock clock;
    RecordingSounds sounds(clock, clock.now());
    {
        OnboardingController onboarding({app, *fakes.defaults, *fakes.screens, sounds, app.scheduler(), home.path(),
                                          [] { return true; }, {}, {}, {}});
        onboarding.show();
        onboarding.model()->go(OnboardingStep::shortcut);
        ASSERT_TRUE(pressShortcut());
        EXPECT_TRUE(QTest::qWaitFor([&] { return onboarding.model()->shortcutTried(); }, 20000));
        windows->visible = true;  // the popup the shortcut opened
        onboarding.model()->finish();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !onboarding.isShown(); }, 5000));
        // It goes with the onboarding it was tried on.
        EXPECT_NE(std::find(windows->calls.begin(), windows->calls.end(), "dismiss"), windows->calls.end());
        windows->visible = false;
    }
    // Closed: the shortcut goes to the popup only.
    auto toggles = [&] { return std::count(windows->calls.begin(), windows->calls.end(), "toggle"); };
    auto before = toggles();
    ASSERT_TRUE(pressShortcut());
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggles() == before + 1; }, 20000));
    EXPECT_FALSE(app.onHotkeyUsed);
    app.backend().service().stop();
}

}  // namespace
}  // namespace quillaro::testing
