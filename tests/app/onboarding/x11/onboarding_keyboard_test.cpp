// The onboarding from the keyboard alone, its keys typed with xdotool on a
// real X server: Tab and Shift+Tab move the focus ring through a step's
// controls in reading order and on to the sound toggle, and Space or Return
// presses the one the ring is on: the first step's button, an agent's tile,
// "Continue" rather than the step's main button, "Change shortcut".
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <filesystem>
#include <string>

#include "app/kit/focus_ring.h"
#include "app/kit/icon_button.h"
#include "app/onboarding/agents_beat.h"
#include "app/onboarding/hello_beat.h"
#include "app/onboarding/onboarding_controller.h"
#include "app/onboarding/onboarding_view.h"
#include "app/onboarding/onboarding_window.h"
#include "app/onboarding/shortcut_beat.h"
#include "app_support/app_on_x11.h"
#include "tests/app/onboarding/onboarding_fixture.h"

namespace quillaro::testing {
namespace {

using namespace quillaro::app;

bool eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

TEST(OnboardingKeyboard, TabReachesEveryControlAndSpaceOrReturnPressesTheOneItIsOn) {
    AppOnX11 x11("qv-onboarding-tab");
    QuillaroModel& app = *x11.app;
    // Two agents to find.
    std::filesystem::create_directories(x11.home.path() / ".claude");
    std::filesystem::create_directories(x11.home.path() / ".codex");
    ManualClock clock;
    RecordingSounds sounds(clock, clock.now());
    OnboardingController onboarding({app, *x11.fakes.defaults, *x11.fakes.platform.screens, sounds, app.scheduler(),
                                      x11.home.path(), [] { return true; }, {}, {}, {}});
    onboarding.show();
    OnboardingModel& model = *onboarding.model();
    OnboardingView& view = *onboarding.window()->view();
    auto* ring = static_cast<FocusRing*>(view.findChild<QWidget*>(QStringLiteral("focusRing")));
    ASSERT_TRUE(ring);
    auto ringOn = [&]() -> QWidget* { return ring->isVisible() ? ring->target() : nullptr; };
    auto press = [](const char* key) { return xdotool({"key", key}); };
    // Presses Tab until the ring is on `control`; the controls it went through on the way.
    auto tabTo = [&](QWidget* control) {
        std::vector<QWidget*> passed;
        for (int tabs = 0; tabs < 8 && ringOn() != control; ++tabs) {
            const QWidget* before = ringOn();
            if (!press("Tab") || !eventually([&] { return ringOn() && ringOn() != before; })) break;
            passed.push_back(ringOn());
        }
        return passed;
    };

    // The first step: no ring until Tab, then its button; Space presses it.
    ASSERT_TRUE(eventually([&] {
        return !model.introPlaying() && model.primaryShown() && onboarding.window()->isActiveWindow();
    }));
    EXPECT_EQ(ringOn(), nullptr);
    auto* hello = dynamic_cast<HelloBeat*>(view.beat());
    ASSERT_TRUE(hello);
    EXPECT_EQ(tabTo(hello->primary()).size(), 1u);
    ASSERT_TRUE(press("space"));
    ASSERT_TRUE(eventually([&] { return model.step() == OnboardingStep::agents; }));

    // The agents: the found tiles left to right, then the buttons, then the sound toggle.
    auto* agents = dynamic_cast<AgentsBeat*>(view.beat());
    ASSERT_TRUE(agents);
    // The scan shows each agent a moment after the one before: a tile still
    // scanning cannot be pressed, and Tab passes it by.
    ASSERT_TRUE(eventually([&] {
        return model.bot(AgentKind::claude) == BotState::found && model.bot(AgentKind::codex) == BotState::found &&
               agents->primary();
    }));
    QWidget* claude = agents->tile(AgentKind::claude);
    QWidget* codex = agents->tile(AgentKind::codex);
    EXPECT_EQ(ringOn(), nullptr) << "the ring stayed on the last step";
    ASSERT_EQ(tabTo(claude).size(), 1u);
    ASSERT_TRUE(press("Tab"));
    ASSERT_TRUE(eventually([&] { return ringOn() == codex; }));
    ASSERT_TRUE(press("shift+Tab"));
    ASSERT_TRUE(eventually([&] { return ringOn() == claude; }));
    ASSERT_TRUE(press("space"));
    ASSERT_TRUE(eventually([&] { return model.bot(AgentKind::claude) == BotState::connected || model.failed(AgentKind::claude); }));

    // Back to the start of the ring, then once around it.
    QWidget* skip = nullptr;
    for (auto* button : agents->findChildren<ObButton*>())
        if (button->isVisible() && button->focusPolicy() != Qt::NoFocus && button != agents->primary()) skip = button;
    ASSERT_TRUE(skip);
    const auto passed = tabTo(skip);
    ASSERT_FALSE(passed.empty());
    ASSERT_EQ(passed.back(), skip);
    const QWidget* sound = view.findChild<IconButton*>();
    ASSERT_TRUE(press("Tab"));
    ASSERT_TRUE(eventually([&] { return ringOn() == agents->primary(); }));
    ASSERT_TRUE(press("Tab"));
    EXPECT_TRUE(eventually([&] { return ringOn() == sound; }));
    // Return presses the control with the ring, not the step's main button.
    ASSERT_TRUE(press("shift+Tab"));
    ASSERT_TRUE(press("shift+Tab"));
    ASSERT_TRUE(eventually([&] { return ringOn() == skip; }));
    ASSERT_TRUE(press("Return"));
    ASSERT_TRUE(eventually([&] { return model.step() == OnboardingStep::shortcut; }));

    // The shortcut: "Change shortcut" starts the recorder, whose Escape stops it.
    auto* shortcut = dynamic_cast<ShortcutBeat*>(view.beat());
    ASSERT_TRUE(shortcut);
    QWidget* change = nullptr;
    for (auto* button : shortcut->findChildren<ObButton*>())
        if (button->text() == QStringLiteral("Change shortcut")) change = button;
    ASSERT_TRUE(change);
    ASSERT_EQ(tabTo(change).size(), 1u);
    ASSERT_TRUE(press("space"));
    EXPECT_TRUE(eventually([&] { return app.recording(); }));
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(eventually([&] { return !app.recording(); }));
    EXPECT_EQ(model.step(), OnboardingStep::shortcut);
}

}  // namespace
}  // namespace quillaro::testing
