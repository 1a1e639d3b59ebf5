// The onboarding window as it shows each step and each frame of a change
// of step: cut to its card without a compositor (no black box around the
// card, nothing stale where it was), whole and translucent with one.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QBackingStore>
#include <QPainter>
#include <QtTest/QTest>

#include <chrono>
#include <memory>
#include <thread>

#include "app/look/motion_gate.h"
#include "app/onboarding/onboarding_controller.h"
#include "app/onboarding/onboarding_rules.h"
#include "app/onboarding/onboarding_view.h"
#include "app/onboarding/onboarding_window.h"
#include "app/platform/linux/xcb_reply.h"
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

// Whether every window around ours (a window manager's frame) shows over
// ours what ours shows: a frame cut to an older shape of the window is behind.
bool framesCaughtUp(QWidget& window) {
    xcb_connection_t* connection = x11Connection();
    const auto id = xcb_window_t(window.winId());
    const QRegion shape = serverShape(id);
    QPoint offset;
    for (xcb_window_t child = id;;) {
        auto tree = xcbReply(xcb_query_tree_reply(connection, xcb_query_tree(connection, child), nullptr));
        auto geometry = xcbReply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, child), nullptr));
        if (!tree || !geometry) return false;
        if (tree->parent == tree->root) return true;
        offset += QPoint(geometry->x + geometry->border_width, geometry->y + geometry->border_width);
        child = tree->parent;
        const QRegion mine = shape.translated(offset);
        // Cut like ours, or not cut over ours at all.
        const QRegion over = serverShape(child) & mine.boundingRect();
        if (over != mine && over != QRegion(mine.boundingRect())) return false;
    }
}

// The screen over the window against the frame it last showed (its store):
// inside the server's cut the store's pixels, outside it the backdrop; with
// a compositor the store over the backdrop. How many pixels stand apart, and where.
::testing::AssertionResult screenShowsFrame(QWidget& window, const QColor& backdrop) {
    QPaintDevice* device = window.backingStore()->paintDevice();
    if (!device || device->devType() != QInternal::Image) return ::testing::AssertionFailure() << "no store";
    const QImage store = static_cast<QImage*>(device)->copy();
    const QRegion shape = serverShape(xcb_window_t(window.winId()));
    QImage expected(store.size(), QImage::Format_RGB32);
    expected.fill(backdrop);
    if (withCompositor()) {
        QPainter(&expected).drawImage(QPoint(0, 0), store);
    } else {
        QPainter painter(&expected);
        painter.setClipRegion(shape);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), store);
    }
    const QRect frame = window.geometry();
    QImage shot = screenPicture(frame);
    shot.setDevicePixelRatio(1);
    if (shot.size() != expected.size()) return ::testing::AssertionFailure() << "no picture of the window";
    QRegion apart;
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            if (standsApart(shot.pixel(x, y), expected.pixel(x, y))) {
                ++count;
                apart += QRect(x, y, 1, 1);
            }
        }
    if (count <= 16) return ::testing::AssertionSuccess();
    const QRect where = apart.boundingRect();
    const QRect card = window.findChild<OnboardingView*>()->card()->geometry();
    return ::testing::AssertionFailure() << count << " pixels are not the frame's, within " << where.width() << "x"
                                         << where.height() << "+" << where.x() << "+" << where.y()
                                         << " device pixels (the card is " << card.width() << "x" << card.height()
                                         << "+" << card.x() << "+" << card.y() << ")";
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

    int painted = 0;
    struct Counter : QObject {
        int& count;
        explicit Counter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++count;
            return false;
        }
    } counter(painted);
    view->installEventFilter(&counter);

    double now = 3;
    for (const auto& [step, name] : {std::pair{OnboardingStep::agents, "agents"},
                                     std::pair{OnboardingStep::shortcut, "shortcut"},
                                     std::pair{OnboardingStep::ready, "ready"}}) {
        f.model->go(step);
        for (int frame = 0; frame < 30; ++frame) {
            now += 1.0 / 30;
            const int before = painted;
            f.at(now);
            // Only until the frame is painted and shown: the window's later
            // events would repaint what the frame left behind.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
            while (painted == before && std::chrono::steady_clock::now() < until) {
                QCoreApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (painted == before) break;  // the step has settled
            // Then as long as the window manager takes to catch up, with the window left alone.
            for (int wait = 0; wait < 500 && !framesCaughtUp(window); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ASSERT_TRUE(screenShowsFrame(window, backdrop.colour)) << name << ", frame " << frame;
        }
        EXPECT_TRUE(showsAsPainted(&window, backdrop.colour)) << name << ", settled";
    }
}

}  // namespace
}  // namespace quillaro::testing
