// The onboarding window as it shows each step and each frame of a change
// of step: cut to its card without a compositor (no black box around the
// card, nothing stale where it was), whole and translucent with one.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <memory>

#include "app/look/motion_gate.h"
#include "app/onboarding/onboarding_controller.h"
#include "app/onboarding/onboarding_rules.h"
#include "app/onboarding/onboarding_view.h"
#include "app/onboarding/onboarding_window.h"
#include "app_support/app_on_x11.h"
#include "app_support/window_looks.h"
#include "app_support/x11_desktop.h"
#include "tests/app/onboarding/onboarding_fixture.h"

namespace quillaro::testing {
namespace {

using namespace quillaro::app;
using enum AgentKind;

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

// The card changing from step to step, frame by frame on a clock the test
// moves: each frame, once shown and once the window manager has caught up
// with it, is on the screen as painted, with nothing of an earlier frame left
// around the card (no black strip along an edge that moved, no fragment of a
// step gone).
TEST(OnboardingLooks, EveryFrameOfAStepChangeShowsAsPainted) {
    const auto windowSystem = std::make_unique<X11WindowSystem>();
    OnboardingFixture f;
    f.install({claude, codex});
    MotionGate gate([](const QWidget&) { return false; }, 200);
    gate.setReduceMotion(true);
    Backdrop backdrop;
    ASSERT_TRUE(backdrop.exposed);
    auto* view = new OnboardingView(*f.model, {f.sounds, f.scheduler, f.clock, {nullptr, &f.clock, &gate}, {}, {}});
    OnboardingWindow window(view, onboarding::kWindowSize.toSize(), *windowSystem);
    window.place(QPoint(300, 150));
    f.model->begin();
    f.at(3);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(showsAsPainted(&window, backdrop.colour));

    FrameWatch frames(*view);
    double now = 3;
    for (const auto& [step, name] : {std::pair{OnboardingStep::agents, "agents"},
                                     std::pair{OnboardingStep::shortcut, "shortcut"},
                                     std::pair{OnboardingStep::ready, "ready"}}) {
        f.model->go(step);
        for (int frame = 0; frame < 30; ++frame) {
            now += 1.0 / 30;
            f.at(now);
            if (!frames.next()) break;  // the step has settled
            const QRect card = view->card()->geometry();
            ASSERT_TRUE(screenShowsFrame(window, backdrop.colour))
                << name << ", frame " << frame << " (the card is " << card.width() << "x" << card.height() << "+"
                << card.x() << "+" << card.y() << ")";
        }
        EXPECT_TRUE(showsAsPainted(&window, backdrop.colour)) << name << ", settled";
    }
}

}  // namespace
}  // namespace quillaro::testing
