/*
 * Connects the shell's windows to the panel, settings and chat views. appViews() returns
 * factories, not widgets: the card factory makes a PopupCard, which owns a navigator over the
 * windows and has the panel's pages built against it. From then on the card follows
 * CursorWindows::changed. A shared weak pointer to the settings page links the card factory with
 * `shortcutChanged`.
 */
#include "app/shell/app_views.h"

#include <QPointer>
#include <QStackedLayout>
#include <QTimer>

#include <memory>

#include "app/panel/home_page.h"
#include "app/panel/panel_card.h"
#include "app/panel/panel_navigator.h"
#include "app/settings/agents_page.h"
#include "app/shell/placeholder_views.h"

namespace quillaro::app {

namespace {

// The panel's navigator over the windows' route, modes and actions.
class WindowsNavigator final : public PanelNavigator {
public:
    // Holds no state of its own, so each question gets the windows' current answer; the windows
    // must outlive it.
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

private:
    CursorWindows& w_;
};

// The popup's content: the panel card for the panel, the plain card for the
// spotlight; it follows the kind the popup opened as.
class PopupCard final : public QWidget {
public:
    PopupCard(CursorWindows& windows, AppStore& store, const std::function<PanelPages(PanelNavigator&)>& pages)
        : windows_(windows), navigator_(windows) {
        layout_ = new QStackedLayout(this);
        spotlight_ = PlaceholderViews::card(windows);
        // `navigator_` is a member and complete before this body runs, so the pages can keep a
        // reference to it while they are built.
        panel_ = new PanelCard(store, navigator_, pages(navigator_));
        layout_->addWidget(spotlight_);
        layout_->addWidget(panel_);
        connect(&windows, &CursorWindows::changed, this, [this] { sync(); });
        // The signal reports later changes only, so the opening state is taken over here.
        sync();
    }
    // The card reads the navigator until it goes.
    ~PopupCard() override { delete panel_; }

private:
    void sync() {
        layout_->setCurrentWidget(windows_.cardKind() == CardKind::panel ? static_cast<QWidget*>(panel_) : spotlight_);
        // Told whichever card is in front, so the panel is up to date when the kind switches to
        // it.
        panel_->stateChanged();
    }

    CursorWindows& windows_;
    // Destroyed before the QWidget base deletes the child widgets, which is why the destructor
    // deletes `panel_` by hand.
    WindowsNavigator navigator_;
    QStackedLayout* layout_;
    QWidget* spotlight_;
    PanelCard* panel_;
};

}  // namespace

AppViews appViews(AppStore& store, ChatParts chat, SettingsPageLinks settings) {
    // Both lambdas below copy the shared pointer and so see the same QPointer. It turns null when
    // the page is deleted, and `shortcutChanged` then does nothing.
    auto livePage = std::make_shared<QPointer<SettingsPage>>();
    AppViews made;
    // `chat` and `settings` are copied because the factory runs after appViews() has returned;
    // `store` is a reference and must outlive the views.
    made.views.card = [&store, chat, settings, livePage](CursorWindows& windows) -> QWidget* {
        // Capturing by reference works here because PopupCard calls this inside its constructor
        // and doesn't keep it. The page factories inside are kept, so they name their own
        // captures.
        auto pages = [&](PanelNavigator& navigator) {
            PanelPages panel;
            panel.home = homePage(store, navigator, [&windows] { return windows.introPhase() == IntroPhase::done; });
            panel.revealOrigin = homeRevealOrigin;
            panel.chat = panelChatPages(chat, windows);
            panel.agents = [&store](QWidget* parent) { return new AgentsPage(store, SystemClock::shared(), parent); };
            panel.settings = [&store, settings, livePage](QWidget* parent) {
                // A page made later takes the place of an earlier one in `livePage`, so only the
                // latest hears of a changed shortcut.
                auto* page = new SettingsPage(store, settings, parent);
                *livePage = page;
                return page;
            };
            return panel;
        };
        return new PopupCard(windows, store, pages);
    };
    made.views.session = sessionWindowViews(chat);
    // The timer has the page as its context: if the page is deleted before the event loop gets to
    // it, the call is dropped.
    made.shortcutChanged = [livePage] {
        // After the recorder has settled (it ends the recording after telling).
        if (SettingsPage* page = *livePage) QTimer::singleShot(0, page, [page] { page->refreshShortcut(); });
    };
    return made;
}

}  // namespace quillaro::app
