#include "app_views_fixture.h"

#include "app/chat/session_window_view.h"
#include "app/panel/home_dashboard.h"
#include "app/panel/sessions_page.h"
#include "app/kit/wrapping_field.h"
#include "app/windows/window_placement.h"

namespace quillaro::app {

using quillaro::app::CardKind;
using quillaro::app::CursorWindows;
using quillaro::app::Route;

TEST_F(AppViewsTest, ThePanelShowsTheDashboardAndFollowsTheRoute) {
    openSettled(CardKind::panel);
    PanelCard* card = panelCard();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisibleTo(windows->popup()));
    EXPECT_NE(below<BentoHome>(card->dashboard()), nullptr);
    EXPECT_EQ(card->page(), nullptr);

    windows->navigate(Route::sessions(), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dynamic_cast<SessionsPage*>(card->page()) != nullptr; }, 5000));
    windows->back();
    EXPECT_EQ(windows->route().page, Route::Page::home);
}

TEST_F(AppViewsTest, TheSpotlightKeepsItsOwnCardAndThePanelComesBack) {
    openSettled(CardKind::spotlight);
    ASSERT_NE(panelCard(), nullptr);
    EXPECT_FALSE(panelCard()->isVisibleTo(windows->popup()));
    windows->dismissPopup(false);
    scheduler.advance(1);
    openSettled(CardKind::panel);
    EXPECT_TRUE(panelCard()->isVisibleTo(windows->popup()));
}

TEST_F(AppViewsTest, ASessionWindowShowsTheChat) {
    ASSERT_FALSE(store->sessions().empty());
    const auto chat = store->sessions().front().id;
    windows->openSessionWindow(chat, QRectF(100, 100, 40, 40));
    ASSERT_NE(windows->sessionWindow(chat), nullptr);
    EXPECT_NE(dynamic_cast<SessionWindowView*>(windows->sessionWindow(chat)->content()), nullptr);
}

// The card's views are kept between openings; each opening starts the popup
// as a new one would: the ring at the all level on its first entry, no
// new-chat card, and the field holding the draft typed for what it shows.
TEST_F(AppViewsTest, AReopenedSpotlightStartsCleanFromTheBarsDraft) {
    openSettled(CardKind::spotlight);
    quillaro::app::PopupSpotlight* kept = spotlight();
    ASSERT_NE(kept, nullptr);
    quillaro::app::PopupModel& model = kept->model();
    auto* field = below<WrappingField>(kept);
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, QStringLiteral("draft"));
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(model.newChat());
    ASSERT_GT(model.pos(), 0);

    close();
    openSettled(CardKind::spotlight);
    EXPECT_EQ(spotlight(), kept);
    EXPECT_FALSE(model.newChat());
    EXPECT_EQ(model.pos(), 0);
    EXPECT_EQ(model.scope(), std::nullopt);
    // The text typed for the chat the ring opens on (the closed ring's search otherwise).
    const auto target = model.targetEntry();
    const auto draft = drafts.draft(model.expanded() && target ? quillaro::app::ChatChips::keyOf(target->target)
                                                               : quillaro::app::DraftStore::barKey);
    EXPECT_FALSE(model.query().isEmpty());
    EXPECT_EQ(model.query(), draft ? draft->text : QString());
    EXPECT_EQ(field->toPlainText(), model.query()) << "the kept field shows the new opening's text";
}

// Hidden, the popup does no work for the store's changes; it reads them as it opens.
TEST_F(AppViewsTest, AChatRemovedWhileThePopupIsHiddenIsGoneWhenItOpens) {
    openSettled(CardKind::spotlight);
    quillaro::app::PopupSpotlight* kept = spotlight();
    ASSERT_NE(kept, nullptr);
    close();
    int refreshes = 0;
    QObject::connect(&kept->canvas(), &quillaro::app::PopupCanvas::stateChanged, [&] { ++refreshes; });
    const auto gone = store->sessions().front().id;
    store->remove(gone);
    EXPECT_EQ(refreshes, 0);

    openSettled(CardKind::spotlight);
    EXPECT_GT(refreshes, 0);
    for (const auto& chat : kept->model().chats()) EXPECT_NE(chat.id, gone);
}

// A dock whose strut claims nearly the whole screen (any program may set
// one) leaves the spotlight its full size, on the whole screen.
TEST_F(AppViewsTest, TheSpotlightKeepsItsSizeBesideADockThatClaimsTheScreen) {
    const QRectF screen(0, 0, 1440, 900);
    fake.screens->all = {{screen, QRectF(0, 0, 1440, 40)}};
    openSettled(CardKind::spotlight);
    const QRectF card = windows->popupFrame();
    // The window takes whole pixels.
    EXPECT_NEAR(card.width(), WindowPlacement::spotlightSize.width(), 1);
    EXPECT_NEAR(card.height(), WindowPlacement::spotlightSize.height(), 1);
    EXPECT_TRUE(screen.contains(card));
}

// A page's own state starts over with each opening of the panel.
TEST_F(AppViewsTest, AReopenedPanelMountsItsPageAfresh) {
    windows->open(CardKind::panel, Route::sessions());
    scheduler.advance(2);
    PanelCard* card = panelCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dynamic_cast<SessionsPage*>(card->page()) != nullptr; }, 5000));
    QWidget* first = card->page();

    close();
    windows->open(CardKind::panel, Route::sessions());
    scheduler.advance(2);
    EXPECT_EQ(panelCard(), card);
    ASSERT_NE(dynamic_cast<SessionsPage*>(card->page()), nullptr);
    EXPECT_NE(card->page(), first);

    close();
    openSettled(CardKind::panel);
    EXPECT_EQ(card->page(), nullptr);
    EXPECT_TRUE(card->dashboard()->isVisibleTo(card));
}

}  // namespace quillaro::app
