/*
 * Drives a PanelCard through a fake navigator and checks what its header, dashboard, pages and
 * expanded list show. Each test fills or opens the store first, then builds the card, whose
 * navigator callback passes later route changes on to it. State set on the navigator before the
 * card is built is where the card starts, while changes made afterwards animate. Time moves by
 * hand through a scheduler and a clock, so values midway through a motion can be compared with the
 * springs' own progress; finished looks are compared with golden images.
 */
#include "app/panel/panel_card.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QTest>

#include "app/kit/rolling_text.h"
#include "app/look/fonts.h"
#include "app/kit/empty_state.h"
#include "app/panel/panel_header.h"
#include "app/panel/scale_fade_effect.h"
#include "app/panel/session_row.h"
#include "app/panel/sessions_list.h"
#include "app/panel/sessions_page.h"
#include "app_support/golden.h"
#include "panel_fixture.h"

namespace quillaro::app {
namespace {

class PanelCardTest : public PanelTest {
protected:
    // Dereferences the store, so fill() or open() has to run first. The route and the expanded
    // state are read as they stand, which lets a test start the card on a page without a
    // navigation.
    std::unique_ptr<PanelCard> make() {
        auto made = std::make_unique<PanelCard>(*store, navigator, PanelPages{},
                                                PanelCard::Sources{.scheduler = &scheduler, .clock = &clock});
        // Holds a bare pointer, and the navigator outlives the card: nothing may report a change
        // through the navigator once the card is destroyed.
        navigator.onChange = [card = made.get()] { card->stateChanged(); };
        // The card's size as the controller sets it: wider when expanded.
        made->resize(navigator.expanded_ ? 720 : 440, 540);
        made->show();
        return made;
    }
    // The header's buttons that show, by tooltip.
    static std::vector<QString> buttons(PanelCard& card) {
        // Kept in the order findChildren gives, not by place on screen. The comparisons are
        // order-sensitive, so adding or reordering the header's children changes the expected
        // lists.
        std::vector<QString> shown;
        for (auto* button : card.header().findChildren<QAbstractButton*>())
            if (button->isVisibleTo(&card.header())) shown.push_back(button->toolTip());
        return shown;
    }
};

TEST_F(PanelCardTest, TheHeaderShowsTheSummaryAndTheButtonsOfTheRoute) {
    fill();
    auto card = make();
    const auto& summary = card->header().summary();
    ASSERT_EQ(summary.size(), 2u);
    // p1 and q1 hold pending requests, so they need the user; w1 and w2 last finished a tool, so
    // they work. The finished and failed chats add no item.
    EXPECT_EQ(summary[0].text, "2 need you");
    EXPECT_EQ(summary[1].text, "2 working");
    EXPECT_EQ(buttons(*card), (std::vector<QString>{"Pin open", "Close (Esc)"}));
    navigator.navigate(Route::sessions(), true);
    EXPECT_EQ(buttons(*card), (std::vector<QString>{"Pin open", "Expand", "Close (Esc)"}));
    navigator.toggleExpanded();
    navigator.togglePinned();
    EXPECT_EQ(buttons(*card), (std::vector<QString>{"Back to the dashboard", "Unpin (closes on outside click)",
                                                    "Compact", "Close (Esc)"}));
    navigator.navigate(Route::agents(), true);
    navigator.toggleExpanded();
    // The pin is kept across routes, so Unpin still shows, but this route has neither Expand nor
    // Compact.
    EXPECT_EQ(buttons(*card), (std::vector<QString>{"Unpin (closes on outside click)", "Close (Esc)"}));
}

// With no tray on the desktop, the tray menu's items are the header's to offer.
TEST_F(PanelCardTest, WithoutATrayTheHeaderOffersTheTrayMenu) {
    open();
    auto card = make();
    QMenu menu;
    menu.addAction(QStringLiteral("Quit Quillaro"));
    navigator.menu = &menu;
    // Setting the menu pointer tells nobody, so the change is announced by hand.
    navigator.changed();
    EXPECT_EQ(buttons(*card), (std::vector<QString>{"Pin open", "Menu", "Close (Esc)"}));
    QAbstractButton* button = nullptr;
    for (auto* shown : card->header().findChildren<QAbstractButton*>())
        if (shown->toolTip() == "Menu") button = shown;
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // Waits with the event loop running, so the menu may open inside the click or in a later
    // event.
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
    menu.hide();
    // The menu is a local declared after the card and is destroyed before it. Clearing the pointer
    // first leaves no dead menu behind, and the button has to go with it.
    navigator.menu = nullptr;
    navigator.changed();
    EXPECT_EQ(buttons(*card), (std::vector<QString>{"Pin open", "Close (Esc)"}));
}

// A notice of the store (the state folder made again) shows under the header
// whole, and goes once the panel has been open with it.
TEST_F(PanelCardTest, AStoreNoticeShowsUntilThePanelHasBeenOpenWithIt) {
    const QString text = QStringLiteral("Quillaro's data folder was deleted or replaced, so it was made again.");
    open();
    auto card = make();
    // Compares the full text, so a notice that was shortened or split over several labels would
    // not be found.
    auto shown = [&] {
        for (auto* label : card->findChildren<QLabel*>())
            if (label->text() == text && label->isVisibleTo(card.get())) return label;
        return static_cast<QLabel*>(nullptr);
    };
    EXPECT_FALSE(shown());
    store->setPanelNotice(text);
    QLabel* label = shown();
    ASSERT_TRUE(label);
    // Grows to the size hint, but never below 440 by 540, so that the notice has room under the
    // header.
    card->resize(card->sizeHint().expandedTo(QSize(440, 540)));
    // Layout requests are still queued here. They are delivered, then each layout from the label
    // up to the card is activated, so the positions read below are final.
    QCoreApplication::sendPostedEvents();
    for (QWidget* widget = label; widget && widget != card.get(); widget = widget->parentWidget())
        if (widget->layout()) widget->layout()->activate();
    // Both points are mapped to the card: the label's top must lie at or below the header's bottom
    // edge.
    EXPECT_GE(label->mapTo(card.get(), QPoint(0, 0)).y(), card->header().mapTo(card.get(), QPoint(0, card->header().height())).y());
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // Hiding is what ends the notice: the card clears it in the store, so showing the card again
    // finds none.
    card->hide();
    EXPECT_FALSE(store->panelNotice());
    card->show();
    EXPECT_FALSE(shown());
}

// Files kept aside at start: each a sentence of its own, under the header.
TEST_F(PanelCardTest, TheKeptAsideNoticeShowsEachFileUnderTheHeader) {
    StillMotion still;
    open();
    // Set before the card exists, so the card has to pick up a waiting notice when built and not
    // only when one arrives. The line break parts the two sentences.
    store->setPanelNotice(QStringLiteral(
        "Some chats couldn't be read, so Quillaro set the file aside as ~/.local/share/quillaro/sessions.json.bad\n"
        "Some settings couldn't be read, so Quillaro set the file aside as ~/.local/share/quillaro/settings.json.bad"));
    auto card = make();
    EXPECT_TRUE(matchesGoldens(*card, "panel", "card_notice_kept_aside", {.channel = 40, .fraction = 0.02}));
}

TEST_F(PanelCardTest, TheSummaryCountsUpAndItsItemsSlideWithTheSnappySpring) {
    fill();
    auto card = make();
    const PanelHeader& header = card->header();
    // summaryAt() takes a time, so the test can ask for moments ahead without moving the clock.
    const double before = header.summaryAt(clock.now())[0].x;
    const double second = header.summaryAt(clock.now())[1].x;
    // A third chat at work.
    add("w3", AgentKind::claude, EventKind::toolFinished, 10, "cli");
    store->refresh();
    ASSERT_EQ(header.summary()[1].text, "3 working");
    // The clock stands still during refresh(), so t0 is also the moment the motion starts, and p
    // is the spring's progress 0.1 s into it.
    const double t0 = clock.now(), p = Motion::snappy.progress(0.1);
    // Has to be the font the header draws with, or the expected offsets of the runs differ.
    const QFontMetricsF metrics(uiFont(10.5, QFont::DemiBold));
    const auto rolling = header.summaryAt(t0 + 0.1)[1].runs;
    const auto expected = RollingText::runs("2 working", "3 working", p, metrics);
    ASSERT_EQ(rolling.size(), expected.size());
    for (size_t i = 0; i < rolling.size(); ++i) {
        EXPECT_EQ(rolling[i].text, expected[i].text);
        EXPECT_NEAR(rolling[i].x, expected[i].x, 1e-6);
        EXPECT_NEAR(rolling[i].rise, expected[i].rise, 1e-6);
        EXPECT_NEAR(rolling[i].opacity, expected[i].opacity, 1e-6);
    }
    EXPECT_EQ(header.summaryAt(t0 + 1)[1].runs, (std::vector<RollingText::Run>{{"3 working", 0, 0, 1}}));
    EXPECT_NEAR(header.summaryAt(t0 + 1)[1].x, second, 1e-9);  // the first item did not change

    // Nobody needs the user any more: that item fades as the working item
    // slides into its place.
    clock.advance(1);
    const double from = header.summaryAt(clock.now())[1].x;
    service->store().remove({AgentKind::claude, "p1"});
    service->store().remove({AgentKind::cursor, "q1"});
    store->refresh();
    const double t1 = clock.now();
    const auto leaving = header.summaryAt(t1 + 0.1);
    // The leaving item keeps index 0 while it fades, so the working item is still at index 1; once
    // settled it is at index 0.
    ASSERT_EQ(leaving.size(), 2u);
    EXPECT_NEAR(leaving[0].presence, 1 - p, 1e-6);
    // At p = 0 the item stands at its old place, at p = 1 in the first item's; with p = 0.25 it
    // would have gone a quarter of the way.
    EXPECT_NEAR(leaving[1].x, before + (1 - p) * (from - before), 1e-3);
    const auto settled = header.summaryAt(t1 + 1);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].x, before);
    EXPECT_EQ(settled[0].runs, (std::vector<RollingText::Run>{{"3 working", 0, 0, 1}}));
}

TEST_F(PanelCardTest, TheExpandedCardListsChatsBesideThePickedOne) {
    StillMotion still;
    fill();
    // Written straight to the fields before make(), so the card is built expanded and 720 wide,
    // with no chat picked.
    navigator.route_ = Route::sessions();
    navigator.expanded_ = true;
    auto card = make();
    ASSERT_NE(card->expandedList(), nullptr);
    EXPECT_EQ(card->expandedList()->width(), 272);
    EmptyState* pick = nullptr;
    // Found by C++ type among all the card's widgets; one that is hidden does not count.
    for (auto* widget : card->findChildren<QWidget*>())
        if (auto* state = dynamic_cast<EmptyState*>(widget); state && state->isVisibleTo(card.get())) pick = state;
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->text().title, "Pick a session");
    EXPECT_EQ(pick->text().detail, "Press 1\u20139 or click one on the left.");
    EXPECT_TRUE(matchesGoldens(*card, "panel", "card_expanded", {.channel = 40, .fraction = 0.02}));
}

TEST_F(PanelCardTest, ASessionsPageOpenedFromHome) {
    fill();
    auto card = make();
    // At rest nothing is drawn through an effect (each would render off screen).
    EXPECT_EQ(card->dashboard()->graphicsEffect(), nullptr);
    navigator.navigate(Route::sessions(), true);
    // A step of zero lets what is due at once run before any time passes.
    scheduler.advance(0);
    scheduler.advance(0.2);
    const double midway = card->reveal().reveal();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 1);
    EXPECT_TRUE(card->dashboard()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The dashboard fades and shrinks behind the growing page.
    card->stateChanged();
    auto* behind = dynamic_cast<ScaleFadeEffect*>(card->dashboard()->graphicsEffect());
    ASSERT_NE(behind, nullptr);
    // With the reveal at 0.5 the scale is 0.98 and the opacity 0.3. The opacity reaches 0 at about
    // 0.71, before the reveal ends, hence the floor at 0.
    EXPECT_NEAR(behind->scale(), 1 - 0.04 * midway, 1e-3);
    EXPECT_NEAR(behind->opacity(), std::max(0.0, 1 - 1.4 * midway), 1e-3);
    scheduler.advance(3);
    // Made only now, because the reveal above has to run with its motion for the midway values.
    StillMotion still;
    // As the card's next frame would: the layers follow the finished reveal.
    card->stateChanged();
    EXPECT_EQ(card->container()->graphicsEffect(), nullptr);
    EXPECT_TRUE(matchesGoldens(*card, "panel", "card_sessions", {.channel = 40, .fraction = 0.02}));
    navigator.back();
    // 0.59 s and then 0.61 s after going back lie on either side of the moment the page is
    // dropped. The dashboard takes the mouse again once it is gone.
    scheduler.advance(0.59);
    EXPECT_NE(card->page(), nullptr);  // still shrinking into its card
    scheduler.advance(0.02);
    EXPECT_EQ(card->page(), nullptr);
    EXPECT_FALSE(card->dashboard()->testAttribute(Qt::WA_TransparentForMouseEvents));
    card->stateChanged();
    EXPECT_EQ(card->dashboard()->graphicsEffect(), nullptr);
}

TEST_F(PanelCardTest, PagesSlideInTheDirectionOfTheNavigation) {
    fill();
    navigator.route_ = Route::sessions();
    auto card = make();
    ASSERT_NE(card->page(), nullptr);
    EXPECT_EQ(card->page()->x(), 0);  // on screen at once, no slide
    const UUID chat = store->sessions().front().id;
    navigator.navigate(Route::session(chat), true);
    // A forward navigation brings the page in from 36 to the right, a backward one from 36 to the
    // left; both end at 0.
    EXPECT_EQ(card->page()->x(), 36);
    // Moves the clock past the slide, but the page takes its new place only when its next frame
    // runs, so the test waits for that in real time.
    clock.advance(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->page()->x() == 0; }, 2000));
    navigator.navigate(Route::sessions(), false);
    EXPECT_EQ(card->page()->x(), -36);
    EXPECT_NE(dynamic_cast<SessionsPage*>(card->page()), nullptr);
    // The reveal stays open throughout.
    EXPECT_EQ(card->reveal().reveal(), 1);
}

TEST_F(PanelCardTest, ARowOrTheBackButtonReplacesThePageFromInsideItsOwnClick) {
    fill();
    navigator.route_ = Route::sessions();
    auto card = make();
    SessionRow* row = nullptr;
    for (auto* button : card->page()->findChildren<QAbstractButton*>())
        if (auto* r = dynamic_cast<SessionRow*>(button)) row = r;
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
    // The click has already replaced the page this row belongs to. Reading row->chat() here relies
    // on the old widgets being deleted later and not inside the click.
    EXPECT_EQ(navigator.route(), Route::session(row->chat()));
    navigator.navigate(Route::agents(), true);
    QAbstractButton* back = nullptr;
    // The header has a button with the same tooltip for the expanded card, so only one that shows
    // counts.
    for (auto* button : card->findChildren<QAbstractButton*>())
        if (button->toolTip() == "Back to the dashboard" && button->isVisibleTo(card.get())) back = button;
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(13, 13));
    EXPECT_EQ(navigator.route(), Route::home());
    // Delivered by hand while the card still lives; neither row nor back may be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the replaced widgets go
}

// "‹ Dashboard" reads as one control: a click on the word goes back as one
// on the chevron does; one on the bar past the word does nothing. Clicked
// through the card's window, which hands each click to what lies under it.
TEST_F(PanelCardTest, TheWordBesideTheBackButtonGoesBackToo) {
    fill();
    navigator.route_ = Route::agents();
    auto card = make();
    QLabel* word = nullptr;
    for (auto* label : card->findChildren<QLabel*>())
        if (label->text() == "Dashboard" && label->isVisibleTo(card.get())) word = label;
    ASSERT_NE(word, nullptr);
    const QFontMetricsF metrics(word->font());
    const auto click = [&](double x) {
        QTest::mouseClick(card->windowHandle(), Qt::LeftButton, {},
                          word->mapTo(card.get(), QPoint(int(x), word->height() / 2)));
        QCoreApplication::processEvents();
    };
    // The miss comes first, since a hit replaces the page that holds the word. It is measured from
    // the text's width, as the label itself can be wider than its text.
    click(metrics.horizontalAdvance(QStringLiteral("Dashboard")) + 40);
    EXPECT_EQ(navigator.route(), Route::agents());
    // The width of "Dash" falls inside "Dashboard", so this click lands on the word.
    click(metrics.horizontalAdvance(QStringLiteral("Dash")));
    EXPECT_EQ(navigator.route(), Route::home());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the replaced widgets go
}

}  // namespace
}  // namespace quillaro::app
