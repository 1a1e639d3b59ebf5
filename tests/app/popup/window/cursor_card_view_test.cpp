// The card in the popup's window across the windows' intro: the spotlight
// canvas for the popup; for the panel, the card grows out of the face and
// shows its content only inside the outline until the intro ends.
#include "app/popup/cursor_card_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QResizeEvent>

#include <optional>

#include "app/platform/fake/fake_platform.h"
#include "app/popup/window/test_window_services.h"
#include "app/store/store_fixture.h"
#include "app_support/golden.h"

namespace quillaro::app {

namespace {

class CardViewTest : public StoreTest {
protected:
    CardViewTest() {
        open(false, true);
        // The card fills the view; a test that gives it a compositor gives it a margin.
        fake.windows->composited = false;
        hotkeys = std::make_unique<Hotkeys>(*fake.keys, [this] { return clock.now(); });
        windows = std::make_unique<CursorWindows>(testWindowServices(fake, *hotkeys, *store, scheduler, clock));
        spotlight = new QWidget;
        panel = new QWidget;
        CursorCardView::Setup setup;
        setup.clock = &clock;
        setup.faces.clock = &clock;
        setup.panelChanged = [this] { ++panelChanges; };
        card = std::make_unique<CursorCardView>(*windows, spotlight, panel, setup);
        card->resize(440, 540);
    }
    ~CardViewTest() override {
        card.reset();
        windows.reset();
    }

    FakePlatform fake;
    std::unique_ptr<Hotkeys> hotkeys;
    std::unique_ptr<CursorWindows> windows;
    QWidget* spotlight;
    QWidget* panel;
    std::unique_ptr<CursorCardView> card;
    int panelChanges = 0;
};

}  // namespace

TEST_F(CardViewTest, ThePanelGrowsOutOfTheFaceAndShowsOnlyInsideItsOutline) {
    windows->open(CardKind::panel, Route::home());
    EXPECT_FALSE(spotlight->isVisibleTo(card.get()));
    EXPECT_FALSE(panel->isVisibleTo(card.get()));  // only the dot at the pointer so far
    scheduler.advance(0.96);
    ASSERT_EQ(windows->introPhase(), IntroPhase::morph);
    EXPECT_TRUE(panel->isVisibleTo(card.get()));
    clock.advance(0.05);
    card->resize(440, 540);  // repaints the growth at this moment
    EXPECT_FALSE(panel->mask().isEmpty());
    EXPECT_LT(panel->mask().boundingRect().width(), 440);
    scheduler.advance(1);
    ASSERT_EQ(windows->introPhase(), IntroPhase::done);
    // The whole card, within its rounded corners.
    clock.advance(1);
    card->resize(440, 540);
    EXPECT_EQ(panel->mask().boundingRect(), QRect(0, 0, 440, 540));
    EXPECT_FALSE(panel->mask().contains(QPoint(1, 1)));
    EXPECT_FALSE(panel->mask().contains(QPoint(438, 538)));
    EXPECT_TRUE(panel->mask().contains(QPoint(220, 1)));
    EXPECT_GT(panelChanges, 0);
}

// The content waits while the outline starts to grow, then fades in; once
// in, it draws as it is, with no fade left on it.
TEST_F(CardViewTest, ThePanelsContentFadesInDuringTheMorph) {
    windows->open(CardKind::panel, Route::home());
    scheduler.advance(0.96);
    ASSERT_EQ(windows->introPhase(), IntroPhase::morph);
    const auto opacity = [&]() -> std::optional<double> {
        // A resize shows the growth at this moment (the view is not shown, so no frames run).
        QResizeEvent resized(card->size(), card->size());
        QCoreApplication::sendEvent(card.get(), &resized);
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(panel->graphicsEffect());
        return fade ? std::optional(fade->opacity()) : std::nullopt;
    };
    clock.advance(0.1);
    EXPECT_EQ(opacity(), 0.0);
    clock.advance(0.16);  // 0.12 s into its 0.24 s ease-out
    ASSERT_TRUE(opacity());
    EXPECT_GT(*opacity(), 0.5);
    EXPECT_LT(*opacity(), 1);
    scheduler.advance(1);
    clock.advance(1);
    ASSERT_EQ(windows->introPhase(), IntroPhase::done);
    EXPECT_EQ(opacity(), std::nullopt);
}

// Under a compositor the panel card sits inside the margin its window keeps
// and, once grown, casts its shadow there; during the intro it casts none.
TEST_F(CardViewTest, ThePanelCardCastsItsShadowIntoItsMarginOnceGrown) {
    fake.windows->composited = true;
    windows->open(CardKind::panel, Route::home());
    const int m = windows->cardMargin();
    ASSERT_EQ(m, WindowPlacement::panelShadowMargin);
    // As its window gives it its size (the view is not shown: no resize comes by itself).
    const QSize size(440 + 2 * m, 540 + 2 * m);
    card->resize(size);
    QResizeEvent resized(size, size);
    QCoreApplication::sendEvent(card.get(), &resized);
    EXPECT_EQ(panel->geometry(), QRect(m, m, 440, 540));
    // Just below the card's foot, in the middle.
    const QPoint below(m + 220, m + 540 + 2);
    scheduler.advance(0.6);
    ASSERT_EQ(windows->introPhase(), IntroPhase::eyes);
    EXPECT_EQ(qAlpha(renderAt(*card, 1).pixel(below)), 0);
    scheduler.advance(1);
    clock.advance(2);
    ASSERT_EQ(windows->introPhase(), IntroPhase::done);
    EXPECT_GT(qAlpha(renderAt(*card, 1).pixel(below)), 40);
    EXPECT_TRUE(matchesGoldens(*card, QStringLiteral("popup"), QStringLiteral("panel_card_shadow"),
                               {.probes = {QRectF(m + 200, m + 541, 40, 4)}}));
}

TEST_F(CardViewTest, ThePopupShowsTheCanvasAlone) {
    windows->open(CardKind::spotlight, Route::home());
    scheduler.advance(2);
    EXPECT_TRUE(spotlight->isVisibleTo(card.get()));
    EXPECT_FALSE(panel->isVisibleTo(card.get()));
}

}  // namespace quillaro::app
