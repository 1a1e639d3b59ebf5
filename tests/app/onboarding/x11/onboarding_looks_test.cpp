// The onboarding window as it shows each step: cut to its card without a
// compositor (no black box around the card), whole and translucent with one.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/onboarding/onboarding_controller.h"
#include "app/onboarding/onboarding_window.h"
#include "app_support/app_on_x11.h"
#include "app_support/window_looks.h"
#include "tests/app/onboarding/onboarding_fixture.h"

namespace quillaro::testing {
namespace {

using namespace quillaro::app;

TEST(OnboardingLooks, EveryStepShowsAsItPaints) {
    AppOnX11 x11("qv-onboarding-looks");
    ManualClock clock;
    RecordingSounds sounds(clock, clock.now());
    Backdrop backdrop;
    {
        // useX11 put the real screens in place of the fake one.
        OnboardingController onboarding({*x11.app, *x11.fakes.defaults, *x11.fakes.platform.screens, sounds,
                                          x11.app->scheduler(), x11.home.path(), [] { return false; }, {}, {}, {}});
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
}

}  // namespace
}  // namespace quillaro::testing
