// The onboarding window as it shows each step: cut to its card without a
// compositor (no black box around the card), whole and translucent with one.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/onboarding/onboarding_controller.h"
#include "app/onboarding/onboarding_window.h"
#include "app/shell/quillaro_model.h"
#include "app_support/recording_windows.h"
#include "app_support/window_looks.h"
#include "app_support/x11_desktop.h"
#include "support/temp_dir.h"
#include "tests/app/onboarding/onboarding_fixture.h"

namespace quillaro::testing {
namespace {

using namespace quillaro::app;

TEST(OnboardingLooks, EveryStepShowsAsItPaints) {
    TempDir home{"qv-onboarding-looks"};
    FakePlatform fakes;
    useX11(fakes);
    fakes.defaults->setBool("onboardingV1Seen", true);
    QuillaroModel app(QuillaroPaths(home.path()), fakes.platform);
    app.setWindows(std::make_unique<RecordingWindows>());
    app.start();
    ManualClock clock;
    RecordingSounds sounds(clock, clock.now());
    Backdrop backdrop;
    {
        // useX11 put the real screens in place of the fake one.
        OnboardingController onboarding({app, *fakes.defaults, *fakes.platform.screens, sounds, app.scheduler(), home.path(),
                                          [] { return false; }, {}, {}, {}});
        onboarding.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !onboarding.model()->introPlaying(); }, 20000));
        EXPECT_TRUE(showsAsPainted(onboarding.window(), backdrop.colour)) << "hello";
        for (const auto& [step, name] : {std::pair{OnboardingStep::agents, "agents"},
                                         std::pair{OnboardingStep::shortcut, "shortcut"},
                                         std::pair{OnboardingStep::ready, "ready"}}) {
            onboarding.model()->go(step);
            EXPECT_TRUE(showsAsPainted(onboarding.window(), backdrop.colour)) << name;
        }
    }
    app.backend().service().stop();
}

}  // namespace
}  // namespace quillaro::testing
