// The translucent effects in a cut window on the private desktop (no
// compositor), over a light and over a dark backdrop. A cut window shows each
// of its pixels whole or not at all, so an effect drawn translucent there
// turns its soft parts into hard dark blobs, rims and specks. Each effect
// draws a look of its own there instead: no pixel of the screen may be
// darker than both the backdrop and what the effect paints at that point
// over the backdrop (what a compositor would show).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <sstream>

#include "app/base/scheduler.h"
#include "app/mascot/status_mood.h"
#include "app/onboarding/onboarding_intro.h"
#include "app/platform/fake/fake_clipboard.h"
#include "app/platform/fake/fake_window_system.h"
#include "app/popup/handoff_effects.h"
#include "app/popup/handoff_model.h"
#include "app/popup/intro_face.h"
#include "app/popup/manual_runner.h"
#include "app/popup/popup_chats.h"
#include "app/popup/ring_view.h"
#include "app/windows/window_shape.h"
#include "app_support/window_looks.h"

namespace quillaro::app {
namespace {

using popup_test::entry;
using popup_test::ManualRunner;
using quillaro::testing::Backdrop;
using quillaro::testing::lightness;
using quillaro::testing::looksAsPainted;
using quillaro::testing::withCompositor;

struct Silent final : InterfaceSounds {
    void play(SoundSynth::Name, float, float, double) override {}
};

// What the effects run on: one clock for all.
struct Stage {
    ManualClock clock;
    ManualScheduler scheduler{clock};
    ManualRunner runner;
    FakeClipboard clipboard;
    Silent sounds;
    HandoffModel handoff{scheduler, runner, clipboard, clock};
};

struct Effect {
    const char* name;
    QSize size;
    // Makes the effect at the moment it is looked at.
    std::function<QWidget*(Stage&)> make;
};

const Effect kEffects[] = {
    {"the hand-off's burst and flying lights", HandoffEffects::area().size().toSize(),
     [](Stage& s) -> QWidget* {
         s.handoff.start(popup_test::chat(Agent::claude, SessionStatus::finished), [] { return std::nullopt; }, false,
                         [] {});
         auto* effects = new HandoffEffects(s.handoff, nullptr, &s.clock);
         effects->refresh();
         s.scheduler.advance(0.9);  // the second burst, the lights on their way
         effects->refresh();
         s.clock.advance(0.12);
         return effects;
     }},
    {"ring entries fading in", QSize(891, 409),
     [](Stage& s) -> QWidget* {
         auto* ring = new RingView({.player = nullptr, .clock = &s.clock, .gate = nullptr});
         ring->setEntries({entry("A", Agent::codex, SessionStatus::working, "Refactor the store"),
                           entry("B", Agent::claude, SessionStatus::waitingReply, "Fix the flaky test"),
                           entry("C", Agent::cursor, SessionStatus::error, "Build the docs")});
         ring->setPos(0.6);  // turning: every entry partly faded
         ring->setReveal(0.7);
         return ring;
     }},
    {"the onboarding's agents flying in with halos and trails", QSize(680, 560),
     [](Stage& s) -> QWidget* { return new OnboardingIntro(s.sounds, s.scheduler, s.clock, {}, {}); }},
    {"the popup's face with its shadow as the morph begins", QSize(200, 200),
     [](Stage& s) -> QWidget* {
         auto* face = new IntroFace({}, &s.clock);
         IntroLook::Face look;
         look.rect = QRectF(58, 58, 84, 84);
         look.anchor = QPointF(0.5, 0.5);
         look.shadowOpacity = 0.6;
         face->setFace(look, Animation::easeOut(0.1), false);
         return face;
     }},
};

// The onboarding's scene is looked at twice: agents in flight, then the swell.
const double kIntroTimes[] = {1.9, 3.6};

// Pixels of the screen over `window` darker than both the backdrop and the
// window's own picture over it: a blob of them, not the single pixels where
// the cut shows an antialiased edge of a dark shape whole, nor the lightness
// an edge pixel at half strength loses that way.
::testing::AssertionResult noDarkSpecks(QWidget& window, const QColor& backdrop) {
    const QRect frame = window.geometry();
    QImage picture = WindowShape::picture(window);
    picture.setDevicePixelRatio(1);
    QImage composited(frame.size(), QImage::Format_RGB32);
    composited.fill(backdrop);
    QPainter(&composited).drawImage(QRect(QPoint(), frame.size()), picture);
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    if (shot.size() != composited.size()) return ::testing::AssertionFailure() << "no picture of the window";
    const double ground = backdrop.lightnessF();
    const auto darker = [&](int x, int y) {
        return lightness(shot.pixel(x, y)) < std::min(ground, lightness(composited.pixel(x, y))) - 0.2;
    };
    int dark = 0;
    std::ostringstream first;
    for (int y = 0; y + 1 < shot.height(); ++y)
        for (int x = 0; x + 1 < shot.width(); ++x)
            if (darker(x, y) && darker(x + 1, y) && darker(x, y + 1) && darker(x + 1, y + 1) && ++dark <= 3)
                first << " (" << x << ", " << y << ")";
    if (dark > 0) return ::testing::AssertionFailure() << dark << " dark blobs, first at" << first.str();
    return ::testing::AssertionSuccess();
}

TEST(CutEffectsOnX11, NoEffectShowsDarkerThanTheBackdropAndItsOwnColours) {
    if (withCompositor()) GTEST_SKIP() << "a compositor shows the effects translucent";
    for (const Effect& effect : kEffects) {
        for (const QColor& ground : {QColor(0xdd, 0xe4, 0xea), QColor(0x22, 0x24, 0x28)}) {
            const bool intro = std::string(effect.name).find("onboarding") != std::string::npos;
            for (double at : intro ? std::vector<double>(std::begin(kIntroTimes), std::end(kIntroTimes))
                                   : std::vector<double>{0}) {
                SCOPED_TRACE(std::string(effect.name) + " over " + ground.name().toStdString() + " at " +
                             std::to_string(at));
                Backdrop backdrop(ground);
                ASSERT_TRUE(backdrop.exposed);
                Stage stage;
                FakeWindowSystem windows;
                windows.composited = false;
                QWidget window;
                window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
                window.setAttribute(Qt::WA_TranslucentBackground);
                window.setAttribute(Qt::WA_ShowWithoutActivating);
                window.setGeometry(QRect(QPoint(40, 40), effect.size));
                QWidget* view = effect.make(stage);
                view->setParent(&window);
                view->setGeometry(window.rect());
                WindowShape::follow(window, windows);
                window.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
                if (at > 0) stage.clock.advance(at);
                view->repaint();
                // Until the window shows its last frame, cut as it paints.
                EXPECT_TRUE(QTest::qWaitFor([&] { return bool(looksAsPainted(window, ground)); }, 5000));
                EXPECT_TRUE(noDarkSpecks(window, ground));
            }
        }
    }
}

}  // namespace
}  // namespace quillaro::app
