#include "app/windows/popup_window.h"

#include <QApplication>
#include <QDialog>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QPropertyAnimation>

#include "app/base/first_frame_gate.h"
#include "app/kit/first_place.h"
#include "app/kit/shown_window.h"
#include "app/windows/clear_of_notifications.h"
#include "app/windows/image_preview.h"
#include "app/windows/keep_on_screen.h"
#include "app/windows/pointer_glow_look.h"
#include "app/windows/popup_placement.h"

namespace quillaro::app {

namespace {

constexpr int kEscapeKey = Qt::Key_Escape;

}  // namespace

PopupWindow::PopupWindow(Parts parts)
    : parts_(std::move(parts)), earlyKeys_(*parts_.platform.windows, *parts_.platform.composer, parts_.scheduler) {
    if (parts_.platform.outside)
        parts_.platform.outside->onEvent = [this](OutsideInput::Event event) { outsideEvent(event); };
    parts_.hotkeys.onEscape = [this] { escape(); };
    // While the popup opens every key is kept for it, but Escape closes it
    // and the shortcut acts as always.
    earlyKeys_.actsAtOnce = [this](const QKeyEvent& key) {
        if (key.key() != kEscapeKey) return parts_.hotkeys.handleTypedShortcut(key);
        escape();
        return true;
    };
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &escapeWatch_, [this] { holdEscape(); });
    // A new window manager gives no window the keyboard: the popup that had it takes it again.
    parts_.platform.windows->onWindowManagerReplaced(escapeWatch_, [this] {
        if (tookKeyboard_) retakeKeyboard(kRetakeTries);
    });
}

PopupWindow::~PopupWindow() {
    parts_.hotkeys.onEscape = nullptr;
    parts_.hotkeys.grabEscape(false);
    if (parts_.platform.outside) {
        parts_.platform.outside->stop();
        parts_.platform.outside->onEvent = nullptr;
    }
    for (auto handle : introTasks_) parts_.scheduler.cancel(handle);
    delete popup_.data();
}

// --- geometry and time ---

ScreenSpace PopupWindow::space() const { return parts_.platform.screens->space(); }

QRectF PopupWindow::spotlightFrame() const {
    return WindowPlacement::spotlightFrame(spotlightRoom(), parts_.keepClearOf ? parts_.keepClearOf() : std::nullopt);
}

QRectF PopupWindow::spotlightRoom() const {
    auto screen = parts_.platform.screens->screenAt(space().fromQt(anchor_));
    return screen ? WindowPlacement::spotlightRoom(screen->frame, screen->visibleFrame)
                  : WindowPlacement::fallbackScreen;
}

std::vector<QRectF> PopupWindow::visibleFrames() const {
    std::vector<QRectF> frames;
    for (const auto& screen : parts_.platform.screens->screens()) frames.push_back(screen.visibleFrame);
    return frames;
}

QRectF PopupWindow::placement(QSizeF size) const {
    const QRectF frame = PopupPlacement::frame(space().fromQt(anchor_), size, visibleFrames(), WindowPlacement::panelInset,
                                               WindowPlacement::panelGap);
    // Its header (title, pin, close) stays clear of the notifications.
    return clearOfNotifications(frame, *parts_.platform.screens, parts_.platform.notifications.get());
}

bool PopupWindow::reduceMotion() const {
    return parts_.platform.preferences && parts_.platform.preferences->reduceMotion();
}

double PopupWindow::now() const { return parts_.clock.now(); }

QRectF PopupWindow::popupFrame() const {
    if (!popup_) return {};
    const double m = shadowMargin_;
    return popup_->frame(space()).adjusted(m, m, -m, -m);
}

QRectF PopupWindow::windowFrame(const QRectF& card) const {
    const double m = shadowMargin_;
    return card.adjusted(-m, -m, m, m);
}

void PopupWindow::setCardFrame(const QRectF& card) {
    popup_->setShadowMargin(shadowMargin_);
    popup_->setFrame(windowFrame(card), space());
}

QSizeF PopupWindow::cardSize() const {
    if (cardKind_ == CardKind::spotlight)
        return WindowPlacement::spotlightSize * WindowPlacement::spotlightScale(spotlightRoom());
    return expanded_ ? WindowPlacement::expandedPanelSize : WindowPlacement::panelSize;
}

// --- toggle, open, dismiss ---

bool PopupWindow::popupVisible() const { return popup_ && (cardComing_ || popup_->isVisible()); }

void PopupWindow::togglePopup() {
    if (popupVisible() && !closing_) {
        if (now() - openedAt_ < kToggleGuard) return;
        dismissPopup(true);
        return;
    }
    open(CardKind::spotlight, Route::home());
}

void PopupWindow::openPanel() {
    if (popupVisible() && !closing_ && cardKind_ == CardKind::panel) {
        popup_->raise();
        return;
    }
    if (popupVisible()) dismissPopup(false);
    parts_.tasks.later(kPanelDelay, [this] { open(CardKind::panel, Route::home()); });
}

void PopupWindow::open(CardKind kind, Route route) {
    cancelIntro();
    parts_.alerts.hide(false);
    if (parts_.opening) parts_.opening();
    // Lit before anything else, the pointer's glow is the opening's first
    // answer: the card's views and its window, and even telling the views of
    // the opening, take milliseconds more.
    const bool introduced = !reduceMotion();
    if (introduced) parts_.alerts.glow().show(PointerGlow::yellow());
    closing_ = false;
    openedAt_ = now();
    pinned_ = false;
    dragArmed_ = false;
    outside_.reset();
    // Kept in Qt's space: the bottom-left space moves with the primary screen's height.
    anchor_ = space().toQt(parts_.platform.screens->pointer());
    previousWindow_ = parts_.platform.windows->activeWindow();
    routeInstant_ = true;
    parts_.tasks.later(kRouteInstant, [this] {
        routeInstant_ = false;
        parts_.changed();
    });
    activatedForText_ = false;
    tookKeyboard_ = false;
    openedOn_ = std::exchange(openingOn_, std::nullopt);
    expanded_ = false;
    cardKind_ = kind;
    // The lists wait a moment after a change of the core, so that its alert
    // shows first; the user may press the shortcut for that very alert
    // meanwhile, and the card opens on what the core holds now.
    parts_.store.refreshChanged();
    parts_.route.start(route);
    QRectF frame = kind == CardKind::spotlight
                       ? spotlightFrame()
                       : placement(cardSize());
    intro_ = !introduced                 ? WindowPlacement::stillIntro()
             : kind == CardKind::panel ? WindowPlacement::panelIntro(space().fromQt(anchor_), frame)
                                       : WindowPlacement::spotlightIntro();
    // Set before the card is made: a new card draws its first frame from it.
    introPhase_ = introduced ? IntroPhase::idle : IntroPhase::done;
    ++openToken_;
    parts_.notices.clear();
    makeWindow();
    // The spotlight takes the keyboard as its bar grows; keys typed before wait for it.
    if (introduced && kind == CardKind::spotlight) earlyKeys_.start(*popup_);
    else earlyKeys_.stop();
    // A fade-out still running would hide the card again.
    for (auto* running : popup_->findChildren<QPropertyAnimation*>()) running->stop();
    popup_->setPermitsKeyboard(false);
    // Without a compositor a shadow could not be seen through: the window is the card.
    shadowMargin_ = kind == CardKind::panel && parts_.platform.windows->isComposited()
                        ? WindowPlacement::panelShadowMargin
                        : 0;
    setCardFrame(frame);
    // A window manager that shows it a title bar lower than put (i3) has it put back.
    place_->put(popup_->pos());
    dragArmed_ = false;
    popup_->setWindowOpacity(1);
    popup_->setIgnoresMouse(introduced);

    // The kept card still shows how it last closed: told of the new opening
    // while it is hidden, it starts from nothing rather than flash its old
    // outline (black, without a compositor) as it maps.
    parts_.changed();
    if (introduced) {
        // The card's window (its views made at the first opening, its cut
        // taken as it maps) follows once the glow's first frame is out: the
        // card shows nothing before its face step anyway.
        cardComing_ = true;
        parts_.platform.windows->afterFirstFrames([self = std::weak_ptr(self_), token = openToken_] {
            auto window = self.lock();
            if (!window || !(*window)->cardComing_ || token != (*window)->openToken_) return;
            (*window)->cardComing_ = false;
            (*window)->showCard();
        });
        const bool spot = kind == CardKind::spotlight;
        scheduleIntro(0.02, [this] { introPhase_ = IntroPhase::glow; });
        scheduleIntro(spot ? 0.2 : 0.3, [this] {
            introPhase_ = IntroPhase::face;
            parts_.play(SoundSynth::Name::Kind::pop, 0.5f);
        });
        scheduleIntro(spot ? 0.36 : 0.52, [this] {
            introPhase_ = IntroPhase::eyes;
            parts_.play(SoundSynth::Name::Kind::eyesOpen, 0.35f);
        });
        scheduleIntro(spot ? 0.6 : 0.95, [this] {
            parts_.alerts.glow().setLit(false);
            introPhase_ = IntroPhase::morph;
            if (cardKind_ == CardKind::spotlight) activateTextEntry();
            else takeKeyboard();
        });
        scheduleIntro(spot ? 1.05 : 1.45, [this] { finishIntro(); });
    } else {
        cardComing_ = false;
        showCard();
        parts_.tasks.fade(*popup_, 0, 1, 0.16, nullptr);
        // Opened by the user (the shortcut, a click): the panel's keys act at once.
        if (kind == CardKind::panel) takeKeyboard();
    }
    watchOutside(true);
    holdEscape();
    parts_.changed();
}

void PopupWindow::showCard() {
    // Made for an opening: a new card draws its first frame from the intro's phase.
    if (!popup_->content()) popup_->setContent(parts_.card());
    popup_->show();
    auto* glow = parts_.alerts.glow().panel();
    if (glow && glow->isVisible()) glow->raise();  // the glow stays over the card
    FirstFrameGate::shared().expect(popup_->windowHandle());
}

void PopupWindow::makeWindow() {
    if (popup_) return;
    popup_ = new CursorPanel(*parts_.platform.windows, QStringLiteral("Quillaro"));
    place_ = new FirstPlace(*popup_);
    QObject::connect(popup_, &CursorPanel::moved, popup_, [this] { windowMoved(); });
    QObject::connect(popup_, &CursorPanel::lost, popup_, [this] { windowLost(); });
}

void PopupWindow::windowLost() {
    // Closed at once, with nothing to fade: the next shortcut opens it again.
    dismissPopup(false);
    for (auto* running : popup_->findChildren<QPropertyAnimation*>()) running->stop();
    finishDismiss();
}

void PopupWindow::warm() {
    makeWindow();
    parts_.alerts.glow().warm();
}

void PopupWindow::dismissPopup(bool restoreFocus) {
    if (!popupVisible() || closing_) return;
    cancelIntro();
    if (parts_.dismissing) parts_.dismissing();
    parts_.play(SoundSynth::Name::Kind::tick, 0.5f);
    closing_ = true;
    dragArmed_ = false;
    earlyKeys_.stop();
    closePickers();
    parts_.hotkeys.setPanelKeys({});
    holdEscape();
    if (!previewOpen()) watchOutside(false);
    outside_.reset();
    popup_->setPermitsKeyboard(false);
    popup_->setIgnoresMouse(true);
    if (restoreFocus && tookKeyboard_ && previousWindow_) parts_.platform.windows->activate(*previousWindow_);
    activatedForText_ = false;
    tookKeyboard_ = false;
    // A card still to come has nothing on screen to fade.
    if (reduceMotion() || std::exchange(cardComing_, false)) finishDismiss();
    else parts_.tasks.fade(*popup_, 1, 0, kFade, [this] { finishDismiss(); });
    parts_.changed();
}

void PopupWindow::finishDismiss() {
    if (!closing_ || !popup_) return;
    popup_->hide();
    popup_->setWindowOpacity(1);
    closing_ = false;
    pinned_ = false;
    // The card's views stay for the next opening, which starts them afresh.
    parts_.changed();
    if (parts_.closed) parts_.closed();
}

std::vector<QDialog*> PopupWindow::pickers() const {
    std::vector<QDialog*> shown;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* picker = qobject_cast<QDialog*>(window);
        if (picker && picker->isVisible() && picker->parentWidget() && shownWindow(*picker->parentWidget()) == popup_)
            shown.push_back(picker);
    }
    return shown;
}

void PopupWindow::closePickers() {
    // A picker is modal: left open behind the closed card, it would take the
    // keyboard, and the first Escape, of every later opening.
    for (QDialog* picker : pickers()) picker->reject();
}

bool PopupWindow::previewOpen() const { return parts_.preview && parts_.preview->panel(); }

void PopupWindow::previewChanged() {
    if (previewOpen()) watchOutside(true);
    else if (!popupVisible() || closing_) watchOutside(false);
    holdEscape();
}

// For the popup only while another program has the keyboard: typed into the
// popup, Escape reaches it without a grab, and a grab that takes a key from
// the focused popup tells Qt it lost the keyboard, which closes it.
void PopupWindow::holdEscape() {
    const bool othersHaveKeyboard = QGuiApplication::focusWindow() == nullptr;
    // With a picker open Escape is the popup's too: a click elsewhere took the keyboard from the picker.
    const bool popupsEscape = popupVisible() && !closing_ && (!pinned_ || !pickers().empty());
    parts_.hotkeys.grabEscape(previewOpen() || (othersHaveKeyboard && popupsEscape));
}

void PopupWindow::watchOutside(bool on) {
    if (!parts_.platform.outside || on == watchingPointer_) return;
    if (on) {
        watchingPointer_ = parts_.platform.outside->start();
    } else {
        parts_.platform.outside->stop();
        watchingPointer_ = false;
    }
}

void PopupWindow::escape() {
    if (previewOpen()) {
        parts_.preview->close(true);
        return;
    }
    // Pinned, the popup stays; a picker it opened goes.
    if (pinned_) return closePickers();
    dismissPopup(true);
}

void PopupWindow::activateTextEntry() {
    if (!popupVisible() || closing_) return;
    activatedForText_ = true;
    takeKeyboard();
}

void PopupWindow::takeKeyboard() {
    if (!popupVisible() || closing_) return;
    tookKeyboard_ = true;
    popup_->setPermitsKeyboard(true);
    popup_->raise();
    parts_.platform.windows->activate(*popup_);
}

void PopupWindow::retakeKeyboard(int tries) {
    if (!popupVisible() || closing_ || !tookKeyboard_) return;
    // Watched the whole while: the old window manager lets the keyboard go
    // only as it leaves, after the new one took over.
    if (!parts_.platform.windows->receivesKeys(*popup_)) parts_.platform.windows->activate(*popup_);
    if (tries > 1) parts_.tasks.later(kRetakeStep, [this, tries] { retakeKeyboard(tries - 1); });
}

bool PopupWindow::takesPanelKeys(const QWidget& receiver) const {
    return popupVisible() && !closing_ && cardKind_ == CardKind::panel && receiver.window() == popup_.data();
}

void PopupWindow::openOnChat(const UUID& chat) {
    const bool wasOpen = popupVisible() && !closing_;
    if (wasOpen) dismissPopup(false);
    parts_.tasks.later(wasOpen ? kPanelDelay : 0, [this, chat] {
        openingOn_ = chat;
        open(CardKind::spotlight, Route::home());
    });
}

bool PopupWindow::previewBlocksClicks() const {
    if (!parts_.preview) return false;
    if (parts_.preview->panel()) return true;
    return (parts_.clock.now() - parts_.preview->closedAt()) < kPreviewQuiet;
}

void PopupWindow::outsideEvent(OutsideInput::Event event) {
    using Event = OutsideInput::Event;
    // A press in another program closes an open preview first, whichever
    // window opened it; the popup behind it stays.
    if (previewOpen()) {
        if (event == Event::leftDown || event == Event::otherDown) parts_.preview->close(true);
        return;
    }
    // A click beside an open picker leaves it, and the popup, as they are.
    if (!popupVisible() || closing_ || pinned_ || previewBlocksClicks() || !pickers().empty()) return;
    if (outside_.closes(event)) dismissPopup(false);
}

bool PopupWindow::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+W closes a chat's window, as it closes a window elsewhere.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Close)) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (auto chat = parts_.sessions.chatOf(widget ? widget->window() : nullptr)) {
            parts_.sessions.close(*chat);
            return true;
        }
    }
    // While the keyboard was held for the opening popup the desktop's grab of
    // the shortcut could not act: the shortcut typed then reaches the popup as
    // a plain key, and still acts as the shortcut.
    if (event->type() == QEvent::KeyPress && popupVisible()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == popup_ && parts_.hotkeys.handleTypedShortcut(*static_cast<QKeyEvent*>(event)))
            return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == kEscapeKey) {
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* window = widget ? widget->window() : nullptr;
        if (previewOpen()) {
            parts_.preview->close(true);
            return true;
        }
        if (auto chat = parts_.sessions.chatOf(window)) {
            parts_.sessions.close(*chat);
            return true;
        }
        if (popupVisible() && window == popup_) {
            // The panel goes back a page before Escape closes it.
            if (cardKind_ == CardKind::panel && !expanded_ && parts_.route.route().page != Route::Page::home) {
                parts_.route.back();
                parts_.changed();
            } else if (!pinned_) {
                // Pinned, it stays until its close button or the shortcut closes it.
                dismissPopup(true);
            }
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

void PopupWindow::scheduleIntro(double after, std::function<void()> step) {
    introTasks_.push_back(parts_.scheduler.after(after, [this, step = std::move(step)] {
        step();
        parts_.changed();
    }));
}

void PopupWindow::finishIntro() {
    introTasks_.clear();
    introPhase_ = IntroPhase::done;
    parts_.alerts.glow().hide();
    if (popup_) popup_->setIgnoresMouse(false);
    parts_.panelKeysChanged();
}

void PopupWindow::cancelIntro() {
    for (auto handle : introTasks_) parts_.scheduler.cancel(handle);
    introTasks_.clear();
    parts_.alerts.glow().hide();
    introPhase_ = IntroPhase::done;
}

// --- pinning, resizing, expanding ---

void PopupWindow::windowMoved() {
    if (!dragArmed_ || pinned_ || !popupVisible()) return;
    pinned_ = true;
    holdEscape();
    parts_.changed();
}

void PopupWindow::togglePinned() {
    pinned_ = !pinned_;
    holdEscape();
    parts_.changed();
}

void PopupWindow::resizeCard(bool animated, const std::function<void()>& change) {
    if (!popup_) return;
    const QRectF old = popupFrame();
    change();
    const QSizeF size = cardSize();
    QRectF frame;
    if (pinned_) {
        std::optional<QRectF> visible;
        for (const auto& screen : parts_.platform.screens->screens())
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
        animation->setEndValue(CursorPanel::geometryFor(windowFrame(frame), space()));
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        setCardFrame(frame);
    }
    parts_.changed();
}

void PopupWindow::toggleExpanded() {
    if (!popupVisible() || introPhase_ != IntroPhase::done) return;
    resizeCard(true, [this] {
        expanded_ = !expanded_;
        if (expanded_) parts_.route.widen(parts_.store);
        else parts_.route.narrow();
    });
}

void PopupWindow::screensChanged() {
    const Screens& screens = *parts_.platform.screens;
    // The app's other floating windows (the chip, the chats' windows) come
    // back where the screens show them, as the popup does.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<CursorPanel*>(window); panel && panel != popup_ && panel->isVisible())
            keepOnScreen(*panel, screens);
    if (!popupVisible()) return;
    // Pinned, it stays where the user put it as far as the screens still show it.
    if (pinned_) keepOnScreen(*popup_, screens, shadowMargin_);
    else placePopup();
}

void PopupWindow::placePopup() {
    const QRectF frame = cardKind_ == CardKind::panel
                             ? placement(cardSize())
                             : spotlightFrame();
    dragArmed_ = false;
    setCardFrame(frame);
}

void PopupWindow::goHome() {
    resizeCard(true, [this] {
        expanded_ = false;
        parts_.route.jump(Route::home());
    });
}

}  // namespace quillaro::app
