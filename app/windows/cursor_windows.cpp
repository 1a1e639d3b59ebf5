#include "app/windows/cursor_windows.h"

#include <QAction>
#include <QApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QMenu>
#include <QPropertyAnimation>

#include <algorithm>

#include "app/base/first_frame_gate.h"
#include "app/delivery/backend.h"
#include "app/look/palette.h"
#include "app/mascot/status_mood.h"
#include "app/platform/key_map.h"
#include "app/store/listed_chats.h"
#include "app/windows/alert_chip_view.h"
#include "app/windows/image_preview.h"
#include "app/windows/placeholder_views.h"
#include "app/windows/pointer_glow_look.h"
#include "app/windows/pointer_glow_view.h"
#include "app/windows/popup_placement.h"

namespace quillaro::app {

namespace {

constexpr int kEscapeKey = Qt::Key_Escape;

}  // namespace

CursorWindows::CursorWindows(Services services, Views views)
    : s_(std::move(services)),
      views_(std::move(views)),
      notices_(s_.scheduler),
      commands_(s_.store, notices_, s_.scheduler, [this] { play(SoundSynth::Name::Kind::error, 0.5f); }),
      alerts_({.platform = s_.platform,
               .store = s_.store,
               .scheduler = s_.scheduler,
               .glowView = [this](const QImage& cursor) { return views_.glow(*this, cursor); },
               .chipView = [this] { return views_.chip(*this); },
               .keycaps = s_.keycaps,
               .changed = [this] { emit changed(); },
               .opening = [this] { return introPhase_ != IntroPhase::done; },
               .reduceMotion = [this] { return reduceMotion(); },
               .alertSound = s_.alertSound}),
      sessions_({.platform = s_.platform,
                 .view = [this](const UUID& chat, QPointF origin) { return views_.session(*this, chat, origin); },
                 .fade = [this](QWidget& window, double from, double to, double seconds,
                                std::function<void()> done) { fade(window, from, to, seconds, std::move(done)); },
                 .reduceMotion = [this] { return reduceMotion(); }}),
      tray_(s_.platform, s_.store) {
    if (!views_.card) views_.card = [](CursorWindows& w) { return PlaceholderViews::card(w); };
    if (!views_.chip)
        views_.chip = [keycaps = s_.keycaps](CursorWindows& w) {
            auto* view = new AlertChipView();
            view->setItems(w.chipItems());
            if (keycaps) view->setKeycaps(keycaps());
            view->onOpen = [&w] { w.openFromChip(); };
            view->onHover = [&w](bool hovered) { w.setChipHovered(hovered); };
            QObject::connect(&w, &CursorWindows::changed, view, [view, &w] {
                if (view->items() != w.chipItems() && !w.chipItems().empty()) view->setItems(w.chipItems());
            });
            return view;
        };
    if (!views_.session)
        views_.session = [](CursorWindows& w, const UUID& chat, QPointF) { return PlaceholderViews::session(w, chat); };
    if (!views_.glow)
        views_.glow = [](CursorWindows& w, const QImage& cursor) -> QWidget* {
            auto* view = new PointerGlowView(cursor);
            auto follow = [view, &w] {
                view->setColor(w.glowColor());
                view->setLit(w.glowLit());
            };
            QObject::connect(&w, &CursorWindows::changed, view, follow);
            follow();
            return view;
        };
    connect(&notices_, &NoticeBoard::changed, this, &CursorWindows::changed);
    if (s_.platform.outside)
        s_.platform.outside->onEvent = [this](OutsideInput::Event event) { outsideEvent(event); };
    if (s_.preview) {
        // A preview opened from a chat's window watches other programs too, popup or not.
        connect(s_.preview, &ImagePreview::opened, this, [this] { watchOutside(true); });
        connect(s_.preview, &ImagePreview::closed, this, [this] {
            if (!popupVisible() || closing_) watchOutside(false);
        });
    }
    qApp->installEventFilter(this);
}

CursorWindows::~CursorWindows() {
    qApp->removeEventFilter(this);
    if (s_.platform.outside) {
        s_.platform.outside->stop();
        s_.platform.outside->onEvent = nullptr;
    }
    for (auto handle : introTasks_) s_.scheduler.cancel(handle);
    for (auto handle : otherTasks_) s_.scheduler.cancel(handle);
    delete popup_.data();
}

// --- geometry and time ---

ScreenSpace CursorWindows::space() const { return s_.platform.screens->space(); }

QRectF CursorWindows::visibleFrameAt(QPointF point, const QRectF& fallback) const {
    auto screen = s_.platform.screens->screenAt(point);
    return screen ? screen->visibleFrame : fallback;
}

std::vector<QRectF> CursorWindows::visibleFrames() const {
    std::vector<QRectF> frames;
    for (const auto& screen : s_.platform.screens->screens()) frames.push_back(screen.visibleFrame);
    return frames;
}

QRectF CursorWindows::placement(QSizeF size) const {
    return PopupPlacement::frame(anchor_, size, visibleFrames(), WindowPlacement::panelInset, WindowPlacement::panelGap);
}

bool CursorWindows::reduceMotion() const {
    return s_.platform.preferences && s_.platform.preferences->reduceMotion();
}

double CursorWindows::now() const { return s_.clock.now(); }

QRectF CursorWindows::popupFrame() const { return popup_ ? popup_->frame(space()) : QRectF(); }

QSizeF CursorWindows::cardSize() const {
    if (cardKind_ == CardKind::spotlight) return WindowPlacement::spotlightSize;
    return expanded_ ? WindowPlacement::expandedPanelSize : WindowPlacement::panelSize;
}

void CursorWindows::later(double seconds, std::function<void()> work) {
    auto handle = std::make_shared<Scheduler::Handle>(0);
    *handle = s_.scheduler.after(seconds, [this, handle, work = std::move(work)] {
        std::erase(otherTasks_, *handle);
        work();
    });
    otherTasks_.push_back(*handle);
}

void CursorWindows::fade(QWidget& window, double from, double to, double seconds, std::function<void()> done) {
    window.setWindowOpacity(from);
    auto* animation = new QPropertyAnimation(&window, "windowOpacity", &window);
    animation->setDuration(int(seconds * 1000));
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    // The step after the fade runs on the scheduler, so it does not hang on a
    // display without a compositor (where opacity does not animate).
    if (done) later(seconds, std::move(done));
}

void CursorWindows::play(SoundSynth::Name::Kind sound, float volume) {
    if (s_.interfaceSound) s_.interfaceSound(sound, volume);
}

// --- toggle, open, dismiss ---

bool CursorWindows::popupVisible() const { return popup_ && popup_->isVisible(); }

void CursorWindows::togglePopup() {
    if (popupVisible() && !closing_) {
        if (now() - openedAt_ < kToggleGuard) return;
        dismissPopup(true);
        return;
    }
    open(CardKind::spotlight, Route::home());
}

void CursorWindows::openPanel() {
    if (popupVisible() && !closing_ && cardKind_ == CardKind::panel) {
        popup_->raise();
        return;
    }
    if (popupVisible()) dismissPopup(false);
    later(kPanelDelay, [this] { open(CardKind::panel, Route::home()); });
}

void CursorWindows::open(CardKind kind, Route route) {
    cancelIntro();
    hideAlert(false);
    closing_ = false;
    openedAt_ = now();
    pinned_ = false;
    dragArmed_ = false;
    outside_.reset();
    anchor_ = s_.platform.screens->pointer();
    previousWindow_ = s_.platform.windows->activeWindow();
    routeInstant_ = true;
    later(kRouteInstant, [this] {
        routeInstant_ = false;
        emit changed();
    });
    activatedForText_ = false;
    tookKeyboard_ = false;
    openedOn_ = std::exchange(openingOn_, std::nullopt);
    expanded_ = false;
    cardKind_ = kind;
    route_.start(route);
    QRectF frame = kind == CardKind::spotlight
                       ? WindowPlacement::spotlightFrame(visibleFrameAt(anchor_, WindowPlacement::fallbackScreen))
                       : placement(cardSize());
    const bool introduced = !reduceMotion();
    intro_ = !introduced                 ? WindowPlacement::stillIntro()
             : kind == CardKind::panel ? WindowPlacement::panelIntro(anchor_, frame)
                                       : WindowPlacement::spotlightIntro();
    // Set before the card is made: a new card draws its first frame from it.
    introPhase_ = introduced ? IntroPhase::idle : IntroPhase::done;
    ++openToken_;
    notices_.clear();
    // Lit before anything else, the pointer's glow is the opening's first
    // answer: the card's views and its window take tens of milliseconds more.
    if (introduced) alerts_.glow().show(PointerGlow::yellow());
    if (!popup_) {
        popup_ = new CursorPanel(*s_.platform.windows, QStringLiteral("Quillaro"));
        connect(popup_, &CursorPanel::moved, this, &CursorWindows::windowMoved);
    }
    // A fade-out still running would hide the card again.
    for (auto* running : popup_->findChildren<QPropertyAnimation*>()) running->stop();
    popup_->setPermitsKeyboard(false);
    popup_->setFrame(frame, space());
    dragArmed_ = false;
    if (!popup_->content()) popup_->setContent(views_.card(*this));
    popup_->setWindowOpacity(1);

    // The kept card still shows how it last closed: told of the new opening
    // while it is hidden, it starts from nothing rather than flash its old
    // outline (black, without a compositor) as it maps.
    emit changed();
    if (introduced) {
        popup_->setIgnoresMouse(true);
        popup_->show();
        if (auto* glow = alerts_.glow().panel()) glow->raise();  // the glow stays over the card
        const bool spot = kind == CardKind::spotlight;
        scheduleIntro(0.02, [this] { introPhase_ = IntroPhase::glow; });
        scheduleIntro(spot ? 0.2 : 0.3, [this] {
            introPhase_ = IntroPhase::face;
            play(SoundSynth::Name::Kind::pop, 0.5f);
        });
        scheduleIntro(spot ? 0.36 : 0.52, [this] {
            introPhase_ = IntroPhase::eyes;
            play(SoundSynth::Name::Kind::eyesOpen, 0.35f);
        });
        scheduleIntro(spot ? 0.6 : 0.95, [this] {
            alerts_.glow().setLit(false);
            introPhase_ = IntroPhase::morph;
            if (cardKind_ == CardKind::spotlight) activateTextEntry();
            else takeKeyboard();
        });
        scheduleIntro(spot ? 1.05 : 1.45, [this] { finishIntro(); });
    } else {
        popup_->setIgnoresMouse(false);
        popup_->show();
        fade(*popup_, 0, 1, 0.16, nullptr);
        // Opened by the user (the shortcut, a click): the panel's keys act at once.
        if (kind == CardKind::panel) takeKeyboard();
    }
    FirstFrameGate::shared().expect(popup_->windowHandle());
    watchOutside(true);
    emit changed();
}

void CursorWindows::dismissPopup(bool restoreFocus) {
    if (!popupVisible() || closing_) return;
    cancelIntro();
    if (onDismiss) onDismiss();
    play(SoundSynth::Name::Kind::tick, 0.5f);
    closing_ = true;
    dragArmed_ = false;
    s_.hotkeys.setPanelKeys({});
    if (!previewOpen()) watchOutside(false);
    outside_.reset();
    popup_->setPermitsKeyboard(false);
    popup_->setIgnoresMouse(true);
    if (restoreFocus && tookKeyboard_ && previousWindow_) s_.platform.windows->activate(*previousWindow_);
    activatedForText_ = false;
    tookKeyboard_ = false;
    if (reduceMotion()) finishDismiss();
    else fade(*popup_, 1, 0, kFade, [this] { finishDismiss(); });
    emit changed();
}

void CursorWindows::finishDismiss() {
    if (!closing_ || !popup_) return;
    popup_->hide();
    popup_->setWindowOpacity(1);
    closing_ = false;
    pinned_ = false;
    // The card's views stay for the next opening, which starts them afresh.
    emit changed();
    if (onClosed) onClosed();
}

bool CursorWindows::previewOpen() const { return s_.preview && s_.preview->panel(); }

void CursorWindows::showAttachment(const QString& path) {
    if (s_.preview) s_.preview->show(path);
}

void CursorWindows::watchOutside(bool on) {
    if (!s_.platform.outside || on == watchingPointer_) return;
    if (on) {
        watchingPointer_ = s_.platform.outside->start();
    } else {
        s_.platform.outside->stop();
        watchingPointer_ = false;
    }
}

void CursorWindows::escape() {
    if (previewOpen()) {
        s_.preview->close(true);
        return;
    }
    dismissPopup(true);
}

void CursorWindows::activateTextEntry() {
    if (!popupVisible() || closing_) return;
    activatedForText_ = true;
    takeKeyboard();
}

void CursorWindows::takeKeyboard() {
    if (!popupVisible() || closing_) return;
    tookKeyboard_ = true;
    popup_->setPermitsKeyboard(true);
    popup_->raise();
    s_.platform.windows->activate(*popup_);
}

bool CursorWindows::takesPanelKeys(const QWidget& receiver) const {
    return popupVisible() && !closing_ && cardKind_ == CardKind::panel && receiver.window() == popup_.data();
}

void CursorWindows::openOnChat(const UUID& chat) {
    const bool wasOpen = popupVisible() && !closing_;
    if (wasOpen) dismissPopup(false);
    later(wasOpen ? kPanelDelay : 0, [this, chat] {
        openingOn_ = chat;
        open(CardKind::spotlight, Route::home());
    });
}

bool CursorWindows::previewBlocksClicks() const {
    if (!s_.preview) return false;
    if (s_.preview->panel()) return true;
    return (s_.clock.now() - s_.preview->closedAt()) < kPreviewQuiet;
}

void CursorWindows::outsideEvent(OutsideInput::Event event) {
    using Event = OutsideInput::Event;
    // A press or Escape in another program closes an open preview first,
    // whichever window opened it; the popup behind it stays.
    if (previewOpen()) {
        if (event == Event::leftDown || event == Event::otherDown || event == Event::escape) s_.preview->close(true);
        return;
    }
    if (event == Event::escape) {
        if (popupVisible() && !closing_ && !pinned_) escape();
        return;
    }
    if (!popupVisible() || closing_ || pinned_ || previewBlocksClicks()) return;
    if (outside_.closes(event)) dismissPopup(false);
}

bool CursorWindows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == kEscapeKey) {
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* window = widget ? widget->window() : nullptr;
        if (previewOpen()) {
            s_.preview->close(true);
            return true;
        }
        if (auto chat = sessions_.chatOf(window)) {
            sessions_.close(*chat);
            return true;
        }
        if (popupVisible() && window == popup_) {
            dismissPopup(true);
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* window = widget ? widget->window() : nullptr;
        // A click in the panel gives it the keyboard, for its keys.
        if (popupVisible() && !closing_ && window == popup_ && cardKind_ == CardKind::panel && !tookKeyboard_)
            takeKeyboard();
        // A press in another of the app's floating windows (a chat's window, the chip).
        if (popupVisible() && !pinned_ && !closing_ && window != popup_ && qobject_cast<CursorPanel*>(window) &&
            !previewBlocksClicks())
            dismissPopup(false);
    }
    return false;
}

// --- intro and glow ---

void CursorWindows::scheduleIntro(double after, std::function<void()> step) {
    introTasks_.push_back(s_.scheduler.after(after, [this, step = std::move(step)] {
        step();
        emit changed();
    }));
}

void CursorWindows::finishIntro() {
    introTasks_.clear();
    introPhase_ = IntroPhase::done;
    alerts_.glow().hide();
    if (popup_) popup_->setIgnoresMouse(false);
    updatePanelKeys();
}

void CursorWindows::cancelIntro() {
    for (auto handle : introTasks_) s_.scheduler.cancel(handle);
    introTasks_.clear();
    alerts_.glow().hide();
    introPhase_ = IntroPhase::done;
}

// --- pinning, resizing, expanding ---

void CursorWindows::windowMoved() {
    if (!dragArmed_ || pinned_ || !popupVisible()) return;
    pinned_ = true;
    updatePanelKeys();
    emit changed();
}

void CursorWindows::togglePinned() {
    pinned_ = !pinned_;
    updatePanelKeys();
    emit changed();
}

void CursorWindows::resizeCard(bool animated, const std::function<void()>& change) {
    if (!popup_) return;
    const QRectF old = popupFrame();
    change();
    const QSizeF size = cardSize();
    QRectF frame;
    if (pinned_) {
        std::optional<QRectF> visible;
        for (const auto& screen : s_.platform.screens->screens())
            if (screen.frame.intersects(old)) {
                visible = screen.visibleFrame;
                break;
            }
        frame = WindowPlacement::pinnedResize(old, size, visible ? &*visible : nullptr);
    } else {
        frame = placement(size);
    }
    dragArmed_ = false;
    if (animated && !reduceMotion()) {
        auto* animation = new QPropertyAnimation(popup_, "geometry", popup_);
        animation->setDuration(340);
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.2, 0.9), QPointF(0.25, 1.0), QPointF(1, 1));
        animation->setEasingCurve(curve);
        animation->setEndValue(CursorPanel::geometryFor(frame, space()));
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        popup_->setFrame(frame, space());
    }
    emit changed();
}

void CursorWindows::toggleExpanded() {
    if (!popupVisible() || introPhase_ != IntroPhase::done) return;
    resizeCard(true, [this] {
        expanded_ = !expanded_;
        if (expanded_) route_.widen(s_.store);
        else route_.narrow();
    });
}

void CursorWindows::screensChanged() {
    if (!popupVisible() || pinned_) return;
    placePopup();
}

void CursorWindows::placePopup() {
    const QRectF frame = cardKind_ == CardKind::panel
                             ? placement(cardSize())
                             : WindowPlacement::spotlightFrame(visibleFrameAt(anchor_, WindowPlacement::fallbackScreen));
    dragArmed_ = false;
    popup_->setFrame(frame, space());
}

// --- navigation and notices ---

void CursorWindows::navigate(const Route& to, bool forward) {
    route_.navigate(to, forward);
    emit changed();
}

void CursorWindows::openSession(const UUID& chat) {
    route_.openSession(chat, expanded_);
    emit changed();
}

void CursorWindows::back() {
    if (route().page == Route::Page::home) return;
    route_.back();
    emit changed();
}

void CursorWindows::goHome() {
    if (route().page == Route::Page::home) return;
    if (expanded_) {
        resizeCard(true, [this] {
            expanded_ = false;
            route_.jump(Route::home());
        });
        return;
    }
    navigate(Route::home(), false);
}

void CursorWindows::flash(const QString& text, std::optional<UUID> chat) { notices_.flash({text, NoticeTone::good, chat}); }

void CursorWindows::flash(Notice notice) { notices_.flash(std::move(notice)); }

void CursorWindows::hintOnce(const QString& key, const QString& text, std::optional<UUID> chat) {
    const std::string name = "hint." + key.toStdString();
    if (s_.platform.defaults->boolValue(name)) return;
    s_.platform.defaults->setBool(name, true);
    later(kHintDelay, [this, text, chat] { flash(text, chat); });
}

// --- chat actions ---

void CursorWindows::removeSession(const UUID& chat) {
    sessions_.close(chat);
    const Route before = route();
    route_.forget(chat);
    if (route() != before) emit changed();
    commands_.remove(chat);
}

void CursorWindows::openInAgentApp(const UUID& chat) {
    auto record = s_.store.session(chat);
    if (!record) return;
    if (popupVisible() && !pinned_) dismissPopup(false);
    if (!s_.backend) return;
    if (record->key)
        if (auto core = s_.backend->service().store().session(*record->key)) return s_.backend->open(*core);
    s_.backend->launch(kindOf(record->agent));
}

// --- panel keys ---

std::vector<uint32_t> CursorWindows::panelKeys() {
    if (!popupVisible() || closing_ || pinned_ || introPhase_ != IntroPhase::done || cardKind_ != CardKind::panel)
        return {};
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
    if (chat && chat->status == SessionStatus::needsPermission) request = chat->id;
    s_.hotkeys.setPanelKeys(panelKeys(), request);
}

void CursorWindows::panelKey(uint32_t code) {
    const auto* digit = std::find(std::begin(KeyMap::kDigits), std::end(KeyMap::kDigits), code);
    if (digit != std::end(KeyMap::kDigits)) {
        // The digit on a row of the panel's list is the key that opens it.
        const auto listed = listedChats(s_.store.sessions());
        const size_t index = size_t(digit - std::begin(KeyMap::kDigits));
        if (index < listed.size()) {
            if (cardKind_ != CardKind::spotlight) openSession(listed[index]->id);
            updatePanelKeys();
            return;
        }
    }
    auto chat = currentSession();
    if (!chat || chat->status != SessionStatus::needsPermission) return;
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
    actions.openAtCursor = [this] { later(0, [this] { open(CardKind::spotlight, Route::home()); }); };
    actions.openPanel = [this] { later(0, [this] { open(CardKind::panel, Route::home()); }); };
    actions.replayOnboarding = [this] { later(0, [this] { showOnboarding(); }); };
    actions.agents = [this] { later(0, [this] { open(CardKind::panel, Route::agents()); }); };
    actions.settings = [this] { later(0, [this] { open(CardKind::panel, Route::settings()); }); };
    actions.toggleDemo = [this] {
        s_.store.toggleDemo();
        return s_.store.demoMode();
    };
    actions.demoAlert = [this](SessionStatus status) { later(kDemoDelay, [this, status] { demoAlert(status); }); };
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
    const auto items = alerts_.chip().items();
    hideAlert(false);
    if (popupVisible()) {
        if (pinned_ && !items.empty()) openSessionWindow(items.front().sessionID, QRectF());
        else popup_->raise();
        return;
    }
    later(0, [this] { open(CardKind::spotlight, Route::home()); });
}

// --- session windows ---

void CursorWindows::openSessionWindow(const UUID& chat, const QRectF& from) {
    if (popupVisible() && !pinned_) dismissPopup(false);
    if (sessions_.open(chat, from))
        hintOnce(QStringLiteral("window"), QStringLiteral("Hold the top bar and drag to move this window"), chat);
}

void CursorWindows::cleanUp() {
    sessions_.closeAll();
    cancelIntro();
    hideAlert(false);
    dismissPopup(false);
}

}  // namespace quillaro::app
