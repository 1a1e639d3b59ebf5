/*
 * Wires the store, chats and settings into the widgets that the windows host. appViews makes no
 * popup widget itself: it returns callbacks, and when the windows call the card one, popupCard
 * builds the navigator, spotlight, panel and surrounding card. Navigation asked of the navigator
 * goes straight back to the windows, which hold the route and modes. The callbacks keep the store
 * and windows by reference, so both must outlive them.
 */
#include "app/app_views.h"

#include <QPointer>
#include <QTimer>

#include <memory>

#include "app/panel/home_page.h"
#include "app/panel/panel_card.h"
#include "app/panel/panel_navigator.h"
#include "app/platform/window_system.h"
#include "app/popup/cursor_card_view.h"
#include "app/popup/intro_look.h"
#include "app/settings/agents_page.h"

namespace quillaro::app {

namespace {

// The panel's navigator over the windows' route, modes and actions.
class WindowsNavigator final : public PanelNavigator {
public:
    explicit WindowsNavigator(CursorWindows& windows) : w_(windows) {}

    Route route() const override { return w_.route(); }
    bool expanded() const override { return w_.expanded(); }
    std::optional<UUID> selectedSession() const override { return w_.selectedSession(); }
    bool navForward() const override { return w_.navForward(); }
    bool routeInstant() const override { return w_.routeInstant(); }
    bool pinned() const override { return w_.pinned(); }

    void open(const UUID& chat) override { w_.openSession(chat); }
    void navigate(const Route& route, bool forward) override { w_.navigate(route, forward); }
    void back() override { w_.back(); }
    void goHome() override { w_.goHome(); }
    void toggleExpanded() override { w_.toggleExpanded(); }
    void togglePinned() override { w_.togglePinned(); }
    void dismiss() override { w_.dismissPopup(true); }
    void activateTextEntry() override { w_.activateTextEntry(); }
    void armDrag() override { w_.armDrag(); }
    QMenu* appMenu() const override { return w_.menuWithoutTray(); }

private:
    CursorWindows& w_;
};

// Ties the navigator's life to a QObject parent: deleting the parent deletes this child, whose
// destructor deletes the navigator. Nothing else may delete it.
struct NavigatorHolder : QObject {
    NavigatorHolder(WindowsNavigator* held, QObject* parent) : QObject(parent), navigator(held) {}
    ~NavigatorHolder() override { delete navigator; }
    WindowsNavigator* navigator;
};

// The popup's content: the spotlight canvas or the panel card, as the
// windows open it, with the intro around them.
QWidget* popupCard(CursorWindows& windows, AppStore& store, const PopupParts& popup,
                   const std::function<PanelPages(PanelNavigator&)>& pages) {
    auto* navigator = new WindowsNavigator(windows);
    auto* spotlight = new PopupSpotlight(windows, store, popup);
    auto* panel = new PanelCard(store, *navigator, pages(*navigator));
    CursorCardView::Setup setup;
    // Worked out from the sessions as they stand at each call, not when the card is built.
    setup.mood = [&store] { return IntroLook::mood(store.sessions()); };
    setup.panelChanged = [panel] { panel->stateChanged(); };
    setup.panelOpened = [panel] { panel->reopen(); };
    auto* card = new CursorCardView(windows, spotlight, panel, std::move(setup));
    // The panel reads the navigator until it goes: the card's last child goes after it.
    new NavigatorHolder(navigator, card);
    return card;
}

}  // namespace

AppViews appViews(AppStore& store, ChatParts chat, SettingsPageLinks settings, PopupParts popup) {
    // The slot through which the settings factory tells shortcutChanged which page exists. The
    // shared pointer keeps it alive after appViews returns; the QPointer turns null when the page
    // is deleted, and a newer page replaces an older one.
    auto livePage = std::make_shared<QPointer<SettingsPage>>();
    AppViews made;
    made.views.card = [&store, chat, settings, livePage, popup](CursorWindows& windows) -> QWidget* {
        // Capturing by reference is enough here, since popupCard calls this before it returns. The
        // settings factory set inside can run later, so it holds its own copies of settings and
        // livePage.
        auto pages = [&](PanelNavigator& navigator) {
            PanelPages panel;
            panel.home = homePage(store, navigator, [&windows] { return windows.introPhase() == IntroPhase::done; });
            panel.revealOrigin = homeRevealOrigin;
            panel.chat = panelChatPages(chat, windows);
            panel.agents = [&store](QWidget* parent) { return new AgentsPage(store, SystemClock::shared(), parent); };
            panel.settings = [&store, settings, livePage](QWidget* parent) {
                auto* page = new SettingsPage(store, settings, parent);
                *livePage = page;
                return page;
            };
            return panel;
        };
        return popupCard(windows, store, popup, pages);
    };
    made.views.session = sessionWindowViews(chat);
    // Does nothing while no settings page exists. The page is also the timer's context, so
    // deleting it before the event loop comes round cancels the refresh.
    made.shortcutChanged = [livePage] {
        // After the recorder has settled (it ends the recording after telling).
        if (SettingsPage* page = *livePage) QTimer::singleShot(0, page, [page] { page->refreshShortcut(); });
    };
    return made;
}

}  // namespace quillaro::app
