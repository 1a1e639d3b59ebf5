// How the popup's rows and cards come and go: the looks part of the way in,
// and the cards, toast and permission row on a real canvas read at set times
// of a manual clock.
#include "app/popup/layer_presence.h"

#include <gtest/gtest.h>

#include "app/popup/continue_card.h"
#include "app/popup/permission_row.h"
#include "app/popup/popup_canvas.h"
#include "app/popup/popup_fixture.h"
#include "app/popup/popup_layers.h"
#include "app/popup/reply_card.h"
#include "app/popup/scope_chip.h"
#include "app/popup/spotlight_layout.h"
#include "app/popup/toast_view.h"
#include "app/store/notice_board.h"
#include "app_support/golden.h"

namespace quillaro::app {

using namespace quillaro::app::popup_test;

namespace {

// A look is worked out from presence alone, 0 for gone and 1 for in place. Scale runs from its
// start to 1, so 0.9 at half presence gives 0.95. An offset shrinks by what is missing, so -6 at
// 0.25 gives -4.5, and at 1.1 an offset of 6 crosses over to -0.6, while opacity stops at 1.
TEST(LayerLook, EachTransitionPartOfTheWayIn) {
    struct Case {
        const char* name;
        LayerTransition transition;
        double presence;
        LayerLook look;
    };
    const Case cases[] = {
        {"gone", LayerTransition::scaled(0.9, {0.5, 1}), 0, {0.9, {}, 0, {0.5, 1}}},
        {"half way", LayerTransition::scaled(0.9, {0.5, 1}), 0.5, {0.95, {}, 0.5, {0.5, 1}}},
        {"dropping in", LayerTransition::moved({0, -6}), 0.25, {1, {0, -4.5}, 0.25, {0.5, 0.5}}},
        // A spring past its rest moves on but cannot be more than opaque.
        {"overshoot", LayerTransition::moved({0, 6}), 1.1, {1, {0, -0.6}, 1, {0.5, 0.5}}},
        {"fade only", LayerTransition::fade(), 0.3, {1, {}, 0.3, {0.5, 0.5}}},
    };
    for (const Case& c : cases) {
        const LayerLook look = layerLook(c.transition, c.presence);
        EXPECT_NEAR(look.scale, c.look.scale, 1e-9) << c.name;
        EXPECT_NEAR(look.offset.x(), c.look.offset.x(), 1e-9) << c.name;
        EXPECT_NEAR(look.offset.y(), c.look.offset.y(), 1e-9) << c.name;
        EXPECT_NEAR(look.opacity, c.look.opacity, 1e-9) << c.name;
        EXPECT_EQ(look.anchor, c.look.anchor) << c.name;
    }
}

// Puts the real layers on a real canvas that reads the fixture's clock, notice board and motion
// setting. A test changes the model or the board, moves time with at(), then reads the look from
// the layer's LayerPresence.
class LayerMotionTest : public PopupFixture {
protected:
    LayerMotionTest() {
        PopupScene scene{model};
        scene.clock = &clock;
        scene.faces.clock = &clock;
        scene.notices = &board;
        // Asked through a function rather than copied, so a test can switch the setting while the
        // canvas lives.
        scene.reduceMotion = [this] { return reduceMotion; };
        canvas = std::make_unique<PopupCanvas>(std::move(scene));
        addPopupLayers(*canvas);
        // The canvas counts as shown, so isVisible() on its layers means something, yet no window
        // appears on the screen.
        canvas->setAttribute(Qt::WA_DontShowOnScreen);
        canvas->show();
    }
    // The canvas uses the board, the clock and the model, so it goes before them.
    ~LayerMotionTest() override { canvas.reset(); }

    template <class T>
    T* layer() const {
        return canvas->findChild<T*>();
    }
    template <class T>
    const LayerPresence& presenceOf() const {
        // Looks at direct children only, so that the presence of a widget nested in the layer is
        // not taken for the layer's own. The layer must be on the canvas and have one, as neither
        // pointer is checked.
        return *layer<T>()->template findChild<LayerPresence*>(QString(), Qt::FindDirectChildrenOnly);
    }
    // The clock moves on and the canvas reads the popup again, as each frame would.
    void at(double seconds) {
        // Counts from start, not from the last call: at(0.06) followed by at(0.12) moves the clock
        // by 0.06. Setting start to clock.now() begins a new count.
        clock.set(start + seconds);
        canvas->refresh();
    }

    NoticeBoard board{scheduler};
    bool reduceMotion = false;
    std::unique_ptr<PopupCanvas> canvas;
    quillaro::Date start = 0;
};

TEST_F(LayerMotionTest, TheReplyCardFadesInAfterAQuarterSecondAndOutQuicklyKeepingItsLook) {
    openNow({replyChat(Agent::claude, QStringLiteral("Shall I open a pull request?")),
             chat(Agent::codex, SessionStatus::working)});
    start = clock.now();
    // toggleDial flips the dial, so calling it on one already open would close it.
    if (!model.expanded()) model.toggleDial();
    model.go(0);
    auto* card = layer<ReplyCard>();
    const LayerPresence& presence = presenceOf<ReplyCard>();
    ASSERT_TRUE(model.replyRequest());
    EXPECT_TRUE(card->isVisible());
    at(0.2);
    EXPECT_EQ(presence.look().opacity, 0) << "waits 0.25 s";
    // Half of the 0.22 s fade that follows the wait. More than half opaque by then, so the fade is
    // quick at first and slow at the end.
    at(0.25 + 0.11);
    EXPECT_GT(presence.look().opacity, 0.5);
    EXPECT_LT(presence.look().opacity, 1);
    EXPECT_EQ(presence.look().scale, 1);
    at(0.25 + 0.22);
    EXPECT_EQ(presence.look().opacity, 1);
    EXPECT_FALSE(card->testAttribute(Qt::WA_TransparentForMouseEvents));

    start = clock.now();
    model.go(1);
    // The model lets go of the request at once; only the card lingers, on its way out.
    ASSERT_FALSE(model.replyRequest());
    at(0.06);
    EXPECT_TRUE(card->isVisible()) << "stays while it fades";
    EXPECT_TRUE(card->testAttribute(Qt::WA_TransparentForMouseEvents)) << "and takes no clicks";
    EXPECT_GT(presence.look().opacity, 0);
    EXPECT_LT(presence.look().opacity, 1);
    at(0.12);
    EXPECT_FALSE(card->isVisible());
}

TEST_F(LayerMotionTest, TheToastGrowsFromItsBottomEdgeAndOnlyFadesAway) {
    open({chat(Agent::codex, SessionStatus::working)});
    start = clock.now();
    board.flash({QStringLiteral("Sent to Codex"), NoticeTone::good, std::nullopt, 0});
    const LayerPresence& presence = presenceOf<ToastView>();
    EXPECT_TRUE(layer<ToastView>()->isVisible());
    at(0.05);
    LayerLook look = presence.look();
    EXPECT_EQ(look.anchor, QPointF(0.5, 1));
    EXPECT_GT(look.scale, 0.9);
    EXPECT_LT(look.scale, 1);
    // Scale and opacity come from the same presence, so one gives the other: a scale of 0.95 means
    // an opacity of 0.5.
    EXPECT_NEAR(look.opacity, (look.scale - 0.9) / 0.1, 1e-9);
    at(1);
    EXPECT_TRUE(presence.look().atRest());
    // A second line grows it upward: its bottom stays clear of the bar.
    const ToastView& toast = *layer<ToastView>();
    // The capsule is in the toast's own coordinates, so the toast's top is added to get a place on
    // the canvas that still compares after the toast has changed size.
    const double oneLineBottom = toast.geometry().top() + toast.capsule().bottom();
    board.flash({QStringLiteral("Couldn't start Codex: the folder ~/code/shop-frontend/packages/checkout is not a "
                                "Git repository, and Codex runs only inside one"),
                 NoticeTone::bad, std::nullopt, 0});
    start = clock.now();
    at(1);
    // The comparison below says something only if the long text really took a second line.
    ASSERT_EQ(toast.lines().size(), 2);
    EXPECT_NEAR(toast.geometry().top() + toast.capsule().bottom(), oneLineBottom, 1);
    EXPECT_LE(toast.geometry().top() + toast.capsule().bottom(), SpotlightLayout::bar.top() - 6);

    board.clear();
    start = clock.now();
    at(0.1);
    look = presence.look();
    // The way out is not the way in reversed: the scale stays at 1 and only the opacity falls.
    EXPECT_EQ(look.scale, 1);
    EXPECT_GT(look.opacity, 0);
    EXPECT_LT(look.opacity, 1);
    EXPECT_TRUE(layer<ToastView>()->isVisible());
    at(1);
    EXPECT_FALSE(layer<ToastView>()->isVisible());
}

TEST_F(LayerMotionTest, WithReducedMotionTheContinueCardOnlyFadesAndWithoutItDropsIntoPlace) {
    controller.plan = ContinuePlan::openOnly;
    open({chat(Agent::cursor, SessionStatus::ended, QStringLiteral("Docs"))});
    reduceMotion = true;
    start = clock.now();
    if (!model.expanded()) model.toggleDial();
    ASSERT_TRUE(model.continueCardChat());
    const LayerPresence& presence = presenceOf<ContinueCard>();
    // Half of the 0.15 s fade; the card is at rest when the whole of it has passed.
    at(0.075);
    EXPECT_TRUE(presence.look().offset.isNull()) << "no drop with reduced motion";
    EXPECT_GT(presence.look().opacity, 0.5);
    at(0.15);
    EXPECT_TRUE(presence.look().atRest());

    // With motion it drops 6 into place on the popup's spring.
    model.toggleDial();
    // Still counted from the first opening. The card has to be gone before it is opened again, or
    // it would not come in from the start.
    at(1);
    ASSERT_FALSE(layer<ContinueCard>()->isVisible());
    reduceMotion = false;
    start = clock.now();
    model.toggleDial();
    at(0.05);
    EXPECT_LT(presence.look().offset.y(), 0);
    EXPECT_GT(presence.look().offset.y(), -6);
    // The same rule as in layerLook: at a presence of 0.25 the card would still be 4.5 above its
    // place.
    EXPECT_NEAR(presence.look().offset.y(), -6 * (1 - presence.presence()), 1e-9);
}

TEST_F(LayerMotionTest, ThePermissionRowGrowsFromNinetyEightPercentOverPointOneEightSeconds) {
    open({chat(Agent::codex, SessionStatus::working)});
    start = clock.now();
    // Joins after the popup is open, and reaches the model through publish(). The clock has not
    // moved since start was set, so the row's time counts from its first appearance.
    store.chats.push_back(permissionChat(Agent::claude, QStringLiteral("npm test")));
    publish();
    if (!model.expanded()) model.toggleDial();
    model.go(0);
    ASSERT_TRUE(model.permission());
    const LayerPresence& presence = presenceOf<PermissionRow>();
    at(0.09);
    const LayerLook look = presence.look();
    EXPECT_GT(look.scale, 0.98);
    EXPECT_LT(look.scale, 1);
    // Dividing by 0.02 makes a rounding error in the scale fifty times larger, hence the wider
    // tolerance.
    EXPECT_NEAR(look.opacity, (look.scale - 0.98) / 0.02, 1e-6);
    at(0.18);
    EXPECT_TRUE(presence.look().atRest());
}

TEST_F(LayerMotionTest, TheScopeChipGrowsFromEightyFivePercentOnThePopupSpring) {
    open({chat(Agent::codex, SessionStatus::working, QStringLiteral("A")),
          chat(Agent::codex, SessionStatus::idle, QStringLiteral("B"))});
    if (!model.expanded()) model.toggleDial();
    at(1);
    // Counted from after the dial has had time to open, so that only the chip's own entrance is
    // timed.
    start = clock.now();
    model.drill(Agent::codex);
    ASSERT_TRUE(model.scopedAgent());
    const LayerPresence& presence = presenceOf<ScopeChip>();
    at(0.05);
    const LayerLook look = presence.look();
    // Compared with the popup's own motion rather than a fixed number, so the chip has to follow
    // that curve at the same moment.
    EXPECT_NEAR(presence.presence(), popupMotion(false).progress(0.05), 1e-6);
    EXPECT_NEAR(look.scale, 0.85 + 0.15 * presence.presence(), 1e-9);
    EXPECT_NEAR(look.opacity, presence.presence(), 1e-9);
    at(1);
    EXPECT_TRUE(presence.look().atRest());
}

TEST_F(LayerMotionTest, MidwayTheCardsAndToastDrawFadedAndMoved) {
    store.replies = {"Yes, go ahead", "Not now"};
    openNow({replyChat(Agent::codex, QStringLiteral("The migration ran. Shall I drop the old table too?")),
             chat(Agent::claude, SessionStatus::working)});
    if (!model.expanded()) model.toggleDial();
    model.go(0);
    start = clock.now();
    // Lets the reply card come in fully, so that the picture below catches it leaving and not
    // still arriving.
    at(2);
    start = clock.now();
    // The notice and the change of selection fall on the same instant, so one picture holds a
    // layer on its way in and another on its way out.
    board.flash({QStringLiteral("Sent to Codex"), NoticeTone::good, std::nullopt, 0});
    model.go(1);
    at(0.06);  // the toast half grown, the reply card half gone
    EXPECT_TRUE(matchesGoldens(*canvas, QStringLiteral("popup/window"), QStringLiteral("popup_toast_in_reply_out")));
}

}  // namespace

}  // namespace quillaro::app
