// The onboarding window as it shows each step and each frame of a change
// of step: cut to its card without a compositor (no black box around the
// card, nothing stale where it was, no seam along its edges at a fractional
// ratio), whole and translucent with one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QtTest/QTest>

#include <map>
#include <memory>
#include <string>

#include "app/look/motion_gate.h"
#include "app/onboarding/onboarding_controller.h"
#include "app/onboarding/onboarding_rules.h"
#include "app/onboarding/onboarding_view.h"
#include "app/onboarding/onboarding_window.h"
#include "app_support/app_on_x11.h"
#include "app_support/window_looks.h"
#include "app_support/x11_desktop.h"
#include "e2e/child_process.h"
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

// Each step, once still, pixel for pixel of the display's as the whole
// window paints it: at 1.25 device pixels to a point the card's right edge
// falls inside a device pixel, which the cut and the card must share.
TEST(OnboardingLooks, EveryStepShowsItsWholePicture) {
    AppOnX11 x11("qv-onboarding-pixels");
    ManualClock clock;
    RecordingSounds sounds(clock, clock.now());
    // Still faces and short steps: what shows stays put while it is compared.
    MotionGate gate([](const QWidget&) { return false; }, 200);
    gate.setReduceMotion(true);
    Backdrop backdrop;
    OnboardingController onboarding({*x11.app, *x11.fakes.defaults, *x11.fakes.platform.screens, sounds,
                                      x11.app->scheduler(), x11.home.path(), [] { return true; }, {}, {},
                                      {nullptr, &clock, &gate}});
    onboarding.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !onboarding.model()->introPlaying(); }, 20000));
    for (const auto& [step, name] : {std::pair{OnboardingStep::hello, "hello"}, std::pair{OnboardingStep::agents, "agents"},
                                     std::pair{OnboardingStep::shortcut, "shortcut"},
                                     std::pair{OnboardingStep::ready, "ready"}}) {
        if (step != OnboardingStep::hello) onboarding.model()->go(step);
        ::testing::AssertionResult shown = ::testing::AssertionFailure();
        EXPECT_TRUE(QTest::qWaitFor([&] { return bool(shown = showsWholePicture(*onboarding.window(), backdrop.colour)); },
                                    10000))
            << name << ": " << shown.message();
    }
}

// The same at 1.25 and 1.5 device pixels to a point, without a compositor,
// each on a desktop of its own.
TEST(OnboardingAtFractionalRatios, EveryStepShowsItsWholePicture) {
    if (qEnvironmentVariableIsSet("QV_FRACTIONAL_CHILD")) GTEST_SKIP() << "the child runs the test above";
    for (const char* ratio : {"1.25", "1.5"}) {
        ChildProcess child({QV_SOURCE_DIR "/scripts/desktop.sh", QCoreApplication::applicationFilePath().toStdString(),
                            "--gtest_filter=OnboardingLooks.EveryStepShowsItsWholePicture"},
                           {{"QT_SCREEN_SCALE_FACTORS", ratio}, {"QV_COMPOSITOR", "0"}, {"QV_FRACTIONAL_CHILD", "1"}});
        const std::string said = child.readToEnd(300);
        EXPECT_EQ(child.exitCode(), 0) << ratio << ":\n" << said;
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
