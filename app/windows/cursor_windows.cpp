/*
 * Joins the popup, alerts, chat windows, tray and chat actions: each part gets callbacks and
 * references here, and calls that involve more than one part are carried out here. A change of
 * route or notice ends in the `changed` signal, which the views listen to and which also
 * recomputes the panel's keys from the popup's state, the route and the store. A key then comes
 * back through `panelKey`, which checks the current chat again before acting. State is therefore
 * updated first and `changed` emitted after it.
 */
#include "app/windows/cursor_windows.h"

#include <QApplication>

#include <algorithm>

#include "app/delivery/backend.h"
#include "app/delivery/typed_key.h"
#include "app/platform/key_map.h"
#include "app/store/listed_chats.h"
#include "app/windows/alert_chip_view.h"
#include "app/windows/image_preview.h"
#include "app/windows/placeholder_views.h"

namespace quillaro::app {

// The callbacks capture `this` and reach `popupWindow_` and `views_` only when called.
// `popupWindow_` is built last, so no earlier member may call one that reads it from its own
// constructor. The parts `popupWindow_` takes by reference, such as `tasks_` and `route_`, have to
// stay declared before it.
CursorWindows::CursorWindows(Services services, Views views)
    : s_(std::move(services)),
      views_(std::move(views)),
      notices_(s_.scheduler),
      commands_(s_.store, notices_, s_.scheduler, [this] { play(SoundSynth::Name::Kind::error, 0.5f); }),
      tasks_(s_.scheduler),
      alerts_({.platform = s_.platform,
               .store = s_.store,
               .scheduler = s_.scheduler,
               .chipView = [this] { return views_.chip(*this); },
               .keycaps = s_.keycaps,
               .changed = [this] { emit changed(); },
               .opening = [this] { return introPhase() != IntroPhase::done; },
               .reduceMotion = [this] { return popupWindow_.reduceMotion(); },
               .alertSound = s_.alertSound}),
      sessions_({.platform = s_.platform,
                 .view = [this](const UUID& chat, QPointF origin) { return views_.session(*this, chat, origin); },
                 .fade = [this](QWidget& window, double from, double to, double seconds,
                                std::function<void()> done) { tasks_.fade(window, from, to, seconds, std::move(done)); },
                 .reduceMotion = [this] { return popupWindow_.reduceMotion(); }}),
      tray_(s_.platform, s_.store),
      popupWindow_({.platform = s_.platform,
                    .hotkeys = s_.hotkeys,
                    .store = s_.store,
                    .scheduler = s_.scheduler,
                    .clock = s_.clock,
                    .preview = s_.preview,
                    .tasks = tasks_,
                    .route = route_,
                    .alerts = alerts_,
                    .sessions = sessions_,
                    .notices = notices_,
                    .card = [this] { return views_.card(*this); },
                    .changed = [this] { emit changed(); },
                    .play = [this](SoundSynth::Name::Kind sound, float volume) { play(sound, volume); },
                    .panelKeysChanged = [this] { updatePanelKeys(); },
                    .opening =
                        [this] {
                            // Looked up at each call, so the handler can be set or replaced after
                            // construction.
                            if (onOpening) onOpening();
                        },
                    .dismissing =
                        [this] {
                            if (onDismiss) onDismiss();
                        },
                    .closed =
                        [this] {
                            if (onClosed) onClosed();
                        },
                    .keepClearOf = [this] { return keepClearOf ? keepClearOf() : std::nullopt; }}) {
    // Missing views can still be filled in here, after the members were built with their
    // callbacks: those read `views_` when a view is wanted and hold no copy of it.
    if (!views_.card) views_.card = [](CursorWindows& w) { return PlaceholderViews::card(w); };
    if (!views_.chip)
        views_.chip = [keycaps = s_.keycaps](CursorWindows& w) {
            auto* view = new AlertChipView();
            // Filled at once, since `changed` only brings later updates.
            view->setItems(w.chipItems());
            if (keycaps) view->setKeycaps(keycaps());
            view->onOpen = [&w] { w.openFromChip(); };
            view->onHover = [&w](bool hovered) { w.setChipHovered(hovered); };
            // With the view as context object, Qt drops the connection when the view is deleted,
            // so the captured pointer is not used after that. An emptied list is not passed on:
            // the view keeps the items it last showed.
            QObject::connect(&w, &CursorWindows::changed, view, [view, &w] {
                if (view->items() != w.chipItems() && !w.chipItems().empty()) view->setItems(w.chipItems());
            });
            return view;
        };
    if (!views_.session)
        views_.session = [](CursorWindows& w, const UUID& chat, QPointF) { return PlaceholderViews::session(w, chat); };
    connect(&notices_, &NoticeBoard::changed, this, &CursorWindows::changed);
    // The keys follow what shows: a chat opened by a click takes Return and D
    // as one opened by its digit does.
    connect(this, &CursorWindows::changed, this, [this] { updatePanelKeys(); });
    if (s_.preview) {
        connect(s_.preview, &ImagePreview::opened, this, [this] { popupWindow_.previewChanged(); });
        connect(s_.preview, &ImagePreview::closed, this, [this] { popupWindow_.previewChanged(); });
    }
    // The filter sees the events of the whole application and hands them to `popupWindow_`.
    qApp->installEventFilter(this);
}

// Removed in the destructor's body, while the members still exist: an event sent during their
// destruction must not reach a `popupWindow_` that is gone.
CursorWindows::~CursorWindows() { qApp->removeEventFilter(this); }

void CursorWindows::play(SoundSynth::Name::Kind sound, float volume) {
    if (s_.interfaceSound) s_.interfaceSound(sound, volume);
}

void CursorWindows::showAttachment(const QString& path) {
    if (s_.preview) s_.preview->show(path);
}


// --- navigation and notices ---

void CursorWindows::navigate(const Route& to, bool forward) {
    route_.navigate(to, forward);
    emit changed();
}

void CursorWindows::openSession(const UUID& chat) {
    // The route is told whether the card is expanded, as `currentSession` also tells it when it
    // looks up the chat.
    route_.openSession(chat, expanded());
    emit changed();
}

void CursorWindows::back() {
    if (route().page == Route::Page::home) return;
    route_.back();
    emit changed();
}

void CursorWindows::goHome() {
    if (route().page == Route::Page::home) return;
    // Expanded, the popup does the whole step itself; the route is not touched here and no
    // `changed` is emitted from here.
    if (expanded()) return popupWindow_.goHome();
    navigate(Route::home(), false);
}

void CursorWindows::flash(const QString& text, std::optional<UUID> chat) { notices_.flash({text, NoticeTone::good, chat}); }

void CursorWindows::flash(Notice notice) { notices_.flash(std::move(notice)); }

void CursorWindows::hintOnce(const QString& key, const QString& text, std::optional<UUID> chat) {
    const std::string name = "hint." + key.toStdString();
    if (s_.platform.defaults->boolValue(name)) return;
    // Marked as seen before the delay starts, so a second call within that second adds no second
    // notice. The key "window" is stored as "hint.window".
    s_.platform.defaults->setBool(name, true);
    tasks_.later(kHintDelay, [this, text, chat] { flash(text, chat); });
}

// --- chat actions ---

void CursorWindows::removeSession(const UUID& chat) {
    sessions_.close(chat);
    // A copy, not a reference: `route()` returns the live route, which would compare equal to
    // itself after `forget`.
    const Route before = route();
    route_.forget(chat);
    if (route() != before) emit changed();
    commands_.remove(chat);
}

void CursorWindows::openInAgentApp(const UUID& chat) {
    auto record = s_.store.session(chat);
    if (!record) return;
    if (!s_.backend) {
        if (popupVisible() && !pinned()) dismissPopup(false);
        return;
    }
    std::optional<quillaro::Session> core;
    // `core` stays empty when the record has no key or the backend's store does not find it; then
    // the agent is launched by its kind instead of this chat being opened.
    if (record->key) core = s_.backend->service().store().session(*record->key);
    if (!(core ? s_.backend->open(*core) : s_.backend->launch(kindOf(record->agent)))) {
        // Nothing opened: the popup stays, and says what is missing.
        flash({QStringLiteral("Couldn't open a terminal · install one, or set TERMINAL to yours"), NoticeTone::bad, chat});
        return;
    }
    if (popupVisible() && !pinned()) dismissPopup(false);
}

// --- panel keys ---

std::vector<uint32_t> CursorWindows::panelKeys() {
    // Pinned or not: the keys act only when typed into the panel, so a pinned
    // panel left open beside other programs never takes theirs.
    if (!popupVisible() || closing() || introPhase() != IntroPhase::done || cardKind() != CardKind::panel) return {};
    // With three chats listed and the current one waiting for permission, this gives the first
    // three digit codes, then Return and D. Chats beyond the length of `kDigits` get no key.
    std::vector<uint32_t> codes;
    const size_t listed = listedChats(s_.store.sessions()).size();
    for (size_t i = 0; i < std::min<size_t>(listed, std::size(KeyMap::kDigits)); ++i) codes.push_back(KeyMap::kDigits[i]);
    if (auto chat = currentSession(); chat && chat->status == SessionStatus::needsPermission) {
        codes.push_back(KeyMap::kReturn);
        codes.push_back(KeyMap::kD);  // denies
    }
    return codes;
}

void CursorWindows::updatePanelKeys() {
    auto chat = currentSession();
    std::optional<UUID> request;
    // The request's id goes along with the keys, and stays empty unless the current chat waits for
    // permission.
    if (chat && chat->status == SessionStatus::needsPermission) request = chat->id;
    s_.hotkeys.setPanelKeys(panelKeys(), request);
}

void CursorWindows::panelKey(uint32_t code) {
    if (const auto digit = digitOf(code)) {
        // The digit on a row of the panel's list is the key that opens it.
        const auto listed = listedChats(s_.store.sessions());
        // Digit 1 is index 0. A digit past the end of the list falls through and matches neither
        // key below; in the spotlight a listed digit is used up without opening anything.
        const size_t index = size_t(*digit - 1);
        if (index < listed.size()) {
            if (cardKind() != CardKind::spotlight) openSession(listed[index]->id);
            return;
        }
    }
    auto chat = currentSession();
    // Asked again at the press: the chat may have stopped waiting since the keys were set.
    if (!chat || chat->status != SessionStatus::needsPermission) return;
    // Return goes through `allowPressed`, which has the confirmation state behind it, while D
    // denies directly.
    if (code == KeyMap::kReturn) allowPressed(chat->id);
    else if (code == KeyMap::kD) decide(chat->id, false);
}

// --- refresh ---

void CursorWindows::refresh() {
    updatePanelKeys();
    tray_.update();
    alerts_.prune();
}

void CursorWindows::buildMenu() {
    TrayMenu::Actions actions;
    // The entries that open something go through `tasks_` with no delay instead of opening from
    // within the menu's own callback.
    actions.openAtCursor = [this] { tasks_.later(0, [this] { open(CardKind::spotlight, Route::home()); }); };
    actions.openPanel = [this] { tasks_.later(0, [this] { open(CardKind::panel, Route::home()); }); };
    actions.replayOnboarding = [this] { tasks_.later(0, [this] { showOnboarding(); }); };
    actions.agents = [this] { tasks_.later(0, [this] { open(CardKind::panel, Route::agents()); }); };
    actions.settings = [this] { tasks_.later(0, [this] { open(CardKind::panel, Route::settings()); }); };
    // Runs directly, because the menu needs the new state as the return value.
    actions.toggleDemo = [this] {
        s_.store.toggleDemo();
        return s_.store.demoMode();
    };
    actions.demoAlert = [this](SessionStatus status) { tasks_.later(kDemoDelay, [this, status] { demoAlert(status); }); };
    actions.quit = [this] {
        if (s_.quit) s_.quit();
    };
    tray_.build(s_.version, s_.demoAllowed.value_or(AppStore::demoAllowed()), std::move(actions),
                [this] { togglePopup(); });
}

void CursorWindows::showOnboarding() {
    if (popupVisible()) dismissPopup(false);
    if (s_.onboarding) s_.onboarding();
}

// --- alerts ---

void CursorWindows::openFromChip() {
    // Copied before `hideAlert`, which may empty the chip's list; the first item is still needed
    // below.
    const auto items = alerts_.chip().items();
    hideAlert(false);
    if (popupVisible()) {
        // A pinned popup stays as it is and the first alert's chat gets its own window, with an
        // empty rectangle as there is no place to start from. An unpinned popup, or a chip without
        // items, only brings the popup to the front.
        if (pinned() && !items.empty()) openSessionWindow(items.front().sessionID, QRectF());
        else popup()->raise();
        return;
    }
    tasks_.later(0, [this] { open(CardKind::spotlight, Route::home()); });
}

// --- session windows ---

void CursorWindows::openSessionWindow(const UUID& chat, const QRectF& from) {
    // Asked for from the popup or another of our windows with the keyboard
    // (Ctrl+O), the chat's window takes it: Escape and Ctrl+W then close it.
    const bool keyboard = QGuiApplication::focusWindow() != nullptr;
    // Comes after the focus was read: closing the popup could take the focus away and make
    // `keyboard` false.
    if (popupVisible() && !pinned()) dismissPopup(false);
    if (sessions_.open(chat, from, keyboard))
        hintOnce(QStringLiteral("window"), QStringLiteral("Hold the top bar and drag to move this window"), chat);
}

void CursorWindows::cleanUp() {
    sessions_.closeAll();
    // The intro is cancelled before the popup is dismissed, and the dismissal does not ask for the
    // focus to be restored.
    popupWindow_.cancelIntro();
    hideAlert(false);
    dismissPopup(false);
}

}  // namespace quillaro::app
