#include "app/onboarding/onboarding_controller.h"

#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>

#include "app/look/motion_gate.h"
#include "app/onboarding/onboarding_view.h"
#include "app/onboarding/onboarding_window.h"
#include "app/onboarding/shortcut_beat.h"
#include "app/platform/fake/fake_platform.h"
#include "app/platform/key_map.h"
#include "app/shell/quillaro_model.h"
#include "app_support/golden.h"
#include "support/temp_dir.h"
#include "tests/app/onboarding/onboarding_fixture.h"

namespace quillaro::app {
namespace {

class OnboardingControllerTest : public ::testing::Test {
protected:
    OnboardingControllerTest() {
        std::filesystem::create_directories(home.path() / ".codex");  // Codex is installed
        app = std::make_unique<QuillaroModel>(paths, fakes.platform, clock, scheduler);
        controller = std::make_unique<OnboardingController>(OnboardingController::Services{
            *app, *fakes.defaults, *fakes.screens, sounds, scheduler, home.path(), [] { return reduce; },
            fakes.tray, {}, {}});
    }
    ~OnboardingControllerTest() override {
        controller.reset();
        app->backend().service().stop();
    }
    // Runs the virtual clock and then the GUI thread's queued work.
    void run(double seconds) {
        scheduler.advance(seconds);
        QCoreApplication::processEvents();
    }

    static inline bool reduce = false;
    quillaro::testing::TempDir home{"qv-onboarding"};
    QuillaroPaths paths{home.path()};
    ManualClock clock;
    ManualScheduler scheduler{clock};
    RecordingSounds sounds{clock, clock.now()};
    FakePlatform fakes;
    std::unique_ptr<QuillaroModel> app;
    std::unique_ptr<OnboardingController> controller;
};

TEST_F(OnboardingControllerTest, OpensOnThePointersScreenAndRecordsFinishing) {
    fakes.screens->all.push_back({QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1050)});
    fakes.screens->pointerAt = QPointF(2000, 500);
    // The tray says where its icon is, in Qt's space: the top right of the second screen.
    fakes.tray->frame = QRectF(1440 + 1920 - 40, 900 - 1080, 24, 24);
    controller->show();
    ASSERT_TRUE(controller->isShown());
    EXPECT_STREQ(controller->window()->metaObject()->className(), "quillaro::app::OnboardingWindow");
    EXPECT_TRUE(MotionGate::isFloatingWindow(*controller->window()));
    // 20 points above the centre of the second screen's visible frame (Qt's space: y down from 900).
    EXPECT_EQ(controller->window()->pos(), QPoint(1440 + 960 - 340, 900 - (525 + 20 + 280)));
    EXPECT_EQ(controller->model()->closeAnchor(), QPointF(1, 0));
    EXPECT_TRUE(controller->model()->introPlaying());
    ASSERT_TRUE(app->onHotkeyUsed);

    controller->model()->finish();
    run(0.7);
    EXPECT_FALSE(controller->isShown());
    EXPECT_TRUE(fakes.defaults->boolValue("onboardingV1Seen"));
    EXPECT_FALSE(app->onHotkeyUsed);
}

TEST_F(OnboardingControllerTest, ReplayRestartsWithoutMarkingSeen) {
    controller->show();
    auto* first = controller->model();
    first->finish();
    controller->show();  // "Replay onboarding" before the first one closed
    run(1);
    EXPECT_TRUE(controller->isShown());
    EXPECT_NE(controller->model(), nullptr);
    EXPECT_FALSE(fakes.defaults->value("onboardingV1Seen").has_value());
}

TEST_F(OnboardingControllerTest, ScanFindsTheInstalledAgentAndTheShortcutReachesTheModel) {
    reduce = true;
    controller->show();
    reduce = false;
    auto* model = controller->model();
    EXPECT_FALSE(model->introPlaying());
    model->go(OnboardingStep::agents);
    run(3);
    EXPECT_EQ(model->bot(AgentKind::codex), BotState::found);
    EXPECT_EQ(model->bot(AgentKind::claude), BotState::missing);
    model->go(OnboardingStep::shortcut);
    app->onHotkeyUsed();
    run(1.2);
    EXPECT_TRUE(model->shortcutTried());
}

TEST_F(OnboardingControllerTest, TheShortcutStepRecordsThroughTheAppHoldingTheKeyboardInItsWindow) {
    std::vector<QuillaroModel::ShortcutEvent> outer;
    app->shortcutObserver = [&](QuillaroModel::ShortcutEvent event, const QString&) { outer.push_back(event); };
    app->start();
    reduce = true;
    controller->show();
    reduce = false;
    auto* model = controller->model();
    model->go(OnboardingStep::shortcut);
    run(1);
    auto* beat = dynamic_cast<ShortcutBeat*>(controller->window()->view()->beat());
    ASSERT_NE(beat, nullptr);
    auto* change = beat->findChildren<ObButton*>().at(0);
    ASSERT_TRUE(change->isVisibleTo(beat));
    change->click();
    EXPECT_TRUE(app->recording());
    EXPECT_EQ(fakes.windows->keyboardGrab, controller->window());

    // A taken key: the model hears the rejection (its shake), the app's own observer too.
    const uint32_t f7 = *KeyMap::keyCodeOfQtKey(Qt::Key_F7);
    fakes.keys->taken.insert({f7, KeyMap::kControl});
    app->recordKey(f7, KeyMap::kControl, "");
    EXPECT_EQ(model->shakes(), 1);
    EXPECT_EQ(outer.back(), QuillaroModel::ShortcutEvent::rejected);

    // Closing the onboarding ends the recording and gives the keyboard back.
    controller->model()->finish();
    run(0.7);
    EXPECT_FALSE(app->recording());
    EXPECT_EQ(fakes.windows->keyboardGrab, nullptr);
    // The app's observer is its own again.
    app->recordShortcut();
    app->recordKey(KeyMap::kEscape, 0, "");
    EXPECT_EQ(outer.back(), QuillaroModel::ShortcutEvent::cancelled);
}

// A taken combination pressed while recording, as the step shows it once
// settled: the recording pill, the amber reason, "Cancel" in place of
// "Change shortcut" and "Continue" held back.
TEST_F(OnboardingControllerTest, ARejectedShortcutAsTheLiveStepShowsIt) {
    // Still faces and a recording pill at rest, so the picture holds still.
    reduce = true;
    MotionGate still([](const QWidget&) { return false; }, 200);
    still.setReduceMotion(true);
    controller = std::make_unique<OnboardingController>(OnboardingController::Services{
        *app, *fakes.defaults, *fakes.screens, sounds, scheduler, home.path(), [] { return reduce; }, fakes.tray, {},
        {nullptr, &clock, &still}});
    app->start();
    controller->show();
    run(3);  // the card has come in
    controller->model()->go(OnboardingStep::shortcut);
    run(1);
    OnboardingView& view = *controller->window()->view();
    auto* change = view.beat()->findChildren<ObButton*>().at(0);
    QTest::mouseClick(change, Qt::LeftButton);
    ASSERT_TRUE(app->recording());
    fakes.keys->taken.insert({*KeyMap::keyCodeOfQtKey(Qt::Key_F7), KeyMap::kControl});
    QTest::keyClick(controller->window(), Qt::Key_F7, Qt::ControlModifier);
    EXPECT_EQ(app->shortcutError().value_or(QString()), QStringLiteral("Already in use. Try another shortcut."));
    run(2);
    EXPECT_EQ(change->text(), QStringLiteral("Cancel"));
    ASSERT_TRUE(settles(view));
    EXPECT_TRUE(matchesGoldens(view, "onboarding", "shortcut-recording-rejected"));
    reduce = false;
}

}  // namespace
}  // namespace quillaro::app
