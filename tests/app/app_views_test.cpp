#include "app/app_views.h"

#include "app/chat/session_window_view.h"
#include "app/panel/home_dashboard.h"
#include "app/panel/panel_card.h"
#include "app/panel/sessions_page.h"
#include "app/platform/fake/fake_platform.h"
#include "app/store/store_fixture.h"

using quillaro::app::CardKind;
using quillaro::app::CursorWindows;
using quillaro::app::Route;

namespace {

// The first widget below `root` of type T (the views declare no meta-object of their own).
template <class T>
T* below(QWidget* root) {
    if (!root) return nullptr;
    if (auto* found = dynamic_cast<T*>(root)) return found;
    for (auto* child : root->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
}

class AppViewsTest : public quillaro::app::StoreTest {
protected:
    AppViewsTest() {
        open(false, true);  // the demo chats
        hotkeys = std::make_unique<Hotkeys>(*fake.keys, [this] { return clock.now(); });
        quillaro::app::ChatParts chat{store.get(), &drafts, &scheduler, nullptr, nullptr,
                                      QString::fromStdString(root.path().string())};
        quillaro::app::SettingsPageLinks links;
        links.scheduler = &scheduler;
        quillaro::app::PopupParts popup;
        popup.clipboard = fake.platform.clipboard.get();
        popup.drafts = &drafts;
        popup.attachments = &attachments;
        popup.scheduler = &scheduler;
        popup.clock = &clock;
        views = quillaro::app::appViews(*store, chat, links, popup);
        windows = std::make_unique<CursorWindows>(
            CursorWindows::Services{fake.platform, *hotkeys, *store, scheduler, clock, nullptr, nullptr, nullptr,
                                    QStringLiteral("1.2.3"), true, nullptr, nullptr, nullptr, {}},
            views.views);
    }
    ~AppViewsTest() override { windows.reset(); }

    void openSettled(CardKind kind) {
        windows->open(kind, Route::home());
        scheduler.advance(2);
    }
    PanelCard* panelCard() const { return below<PanelCard>(windows->popup()->content()); }

    FakePlatform fake;
    quillaro::app::Attachments attachments{paths};
    std::unique_ptr<Hotkeys> hotkeys;
    quillaro::app::AppViews views;
    std::unique_ptr<CursorWindows> windows;
};

}  // namespace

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
