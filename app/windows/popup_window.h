// PopupWindow: the life of the popup at the pointer, the spotlight or the
// panel card: opening with its intro, placement beside the pointer, taking
// the keyboard, closing on Escape (its own while it shows unpinned: grabbed
// from the whole desktop), on a click elsewhere (but while a picker it
// opened shows: a file or folder dialog, which Escape closes with it) or on the toggle,
// pinning, resizing and widening. It sees the keys and presses of the app's
// windows before they do (Escape closes the preview or a chat's window
// first). GUI thread; owned by the shell's windows, which build its card.
#pragma once

#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/base/scheduler.h"
#include "app/delivery/hotkeys.h"
#include "app/platform/platform.h"
#include "app/store/app_store.h"
#include "app/store/notice_board.h"
#include "app/windows/alert_presenter.h"
#include "app/windows/cursor_panel.h"
#include "app/windows/early_keys.h"
#include "app/windows/outside_clicks.h"
#include "app/windows/panel_route.h"
#include "app/windows/session_windows.h"
#include "app/windows/window_placement.h"
#include "app/windows/window_tasks.h"
#include "core/sound/sound_synth.h"

class QDialog;
class QEvent;
class QObject;

namespace quillaro::app {

class FirstPlace;
class ImagePreview;

enum class CardKind { panel, spotlight };
enum class IntroPhase { idle, glow, face, eyes, morph, done };

class PopupWindow {
public:
    static constexpr double kToggleGuard = 0.6;
    static constexpr double kPreviewQuiet = 0.5;
    static constexpr double kFade = SessionWindows::kFade;  // the popup fades out as a chat's window does
    static constexpr double kRouteInstant = 0.4;
    static constexpr double kPanelDelay = 0.18;
    // After another window manager takes over, the popup that had the
    // keyboard looks this often, this many times, and asks for it whenever it
    // lacks it: the old one lets it go as it leaves, and the new one manages
    // the window a moment after it takes over.
    static constexpr double kRetakeStep = 0.1;
    static constexpr int kRetakeTries = 30;

    struct Parts {
        Platform& platform;
        Hotkeys& hotkeys;
        AppStore& store;
        Scheduler& scheduler;
        const Clock& clock;
        ImagePreview* preview = nullptr;
        WindowTasks& tasks;
        PanelRoute& route;
        AlertPresenter& alerts;
        SessionWindows& sessions;
        NoticeBoard& notices;
        // The card's view, made once at the first opening.
        std::function<QWidget*()> card = {};
        // Anything the views show changed.
        std::function<void()> changed = {};
        std::function<void(SoundSynth::Name::Kind, float volume)> play = {};
        // The panel's keys may have changed (the intro ended).
        std::function<void()> panelKeysChanged = {};
        // The popup opens; it starts to close, and has closed.
        std::function<void()> opening = {};
        std::function<void()> dismissing = {};
        std::function<void()> closed = {};
        // A window the spotlight opens clear of, while there is one.
        std::function<std::optional<QRectF>()> keepClearOf = {};
    };

    explicit PopupWindow(Parts parts);
    ~PopupWindow();
    PopupWindow(const PopupWindow&) = delete;
    PopupWindow& operator=(const PopupWindow&) = delete;

    // Opening and closing
    bool popupVisible() const;
    void togglePopup();
    void openPanel();
    void open(CardKind kind, Route route);
    // Opens the popup on this chat (a notification's review of its request).
    void openOnChat(const UUID& chat);
    void dismissPopup(bool restoreFocus);
    void escape();
    void cancelIntro();
    CardKind cardKind() const { return cardKind_; }
    IntroPhase introPhase() const { return introPhase_; }
    const WindowPlacement::IntroGeometry& intro() const { return intro_; }
    bool closing() const { return closing_; }
    bool routeInstant() const { return routeInstant_; }
    int openToken() const { return openToken_; }
    CursorPanel* popup() const { return popup_; }
    // The card's frame: the window's, less the margin kept for its shadow.
    QRectF popupFrame() const;
    // That margin: the panel card's under a compositor, else none.
    int cardMargin() const { return shadowMargin_; }
    const std::optional<UUID>& openedOn() const { return openedOn_; }

    // The keyboard
    void activateTextEntry();
    bool activatedForText() const { return activatedForText_; }
    bool takesPanelKeys(const QWidget& receiver) const;

    // Presses and Escape elsewhere, and in the app's windows
    void outsideEvent(OutsideInput::Event event);
    bool eventFilter(QObject* watched, QEvent* event);
    bool previewOpen() const;
    // A preview opened or closed: it watches other programs and takes Escape too, popup or not.
    void previewChanged();

    // Pinning, resizing, widening
    bool pinned() const { return pinned_; }
    void togglePinned();
    bool expanded() const { return expanded_; }
    void toggleExpanded();
    // The wide panel narrows as it goes home.
    void goHome();
    void armDrag() { dragArmed_ = true; }
    QSizeF cardSize() const;
    void resizeCard(bool animated, const std::function<void()>& change);
    void screensChanged();
    bool reduceMotion() const;
    // Makes the popup's and the glow's windows, hidden, for the first opening.
    void warm();

private:
    void makeWindow();
    // Shows the card's window, its views made at the first opening.
    void showCard();
    ScreenSpace space() const;
    // Where the spotlight card goes on the anchor's screen (see WindowPlacement::spotlightRoom).
    QRectF spotlightRoom() const;
    std::vector<QRectF> visibleFrames() const;
    // The spotlight card at the pointer's screen, clear of `keepClearOf`.
    QRectF spotlightFrame() const;
    // The panel card of this size beside the pointer where the popup opened.
    QRectF placement(QSizeF size) const;
    double now() const;
    bool previewBlocksClicks() const;
    void placePopup();
    // Puts the window where the card of this frame, in its margin, goes.
    void setCardFrame(const QRectF& card);
    QRectF windowFrame(const QRectF& card) const;
    void scheduleIntro(double after, std::function<void()> step);
    void finishIntro();
    void finishDismiss();
    // The popup takes the keyboard from the program that had it.
    void takeKeyboard();
    // Asks for the keyboard again whenever the display does not send the popup its keys, `tries` times.
    void retakeKeyboard(int tries);
    void windowMoved();
    // Another program took the card's window from the screen (minimised or destroyed it).
    void windowLost();
    // Starts or stops the watch of presses in other programs.
    void watchOutside(bool on);
    // The pickers (file and folder dialogs) that the card opened and that show.
    std::vector<QDialog*> pickers() const;
    void closePickers();
    // Holds Escape while a preview shows, or the popup, unpinned or with a
    // picker open, while another program has the keyboard; else lets it go.
    void holdEscape();

    Parts parts_;
    // The context of the watches of which window has the keyboard and of the
    // window manager: gone with the window.
    QObject escapeWatch_;
    OutsideClicks outside_;
    // The keys typed while the popup opens, until it has the keyboard.
    EarlyKeys earlyKeys_;
    QPointer<CursorPanel> popup_;
    QPointer<FirstPlace> place_;  // the popup's
    CardKind cardKind_ = CardKind::spotlight;
    bool expanded_ = false;
    int shadowMargin_ = 0;
    bool pinned_ = false;
    bool closing_ = false;
    bool dragArmed_ = false;
    bool routeInstant_ = false;
    bool activatedForText_ = false;
    bool tookKeyboard_ = false;
    std::optional<UUID> openedOn_;
    std::optional<UUID> openingOn_;  // for the next open()
    bool watchingPointer_ = false;
    double openedAt_ = -1e9;
    int openToken_ = 0;
    QPointF anchor_;
    std::optional<WindowSystem::WindowId> previousWindow_;
    IntroPhase introPhase_ = IntroPhase::done;
    WindowPlacement::IntroGeometry intro_ = WindowPlacement::stillIntro();
    std::vector<Scheduler::Handle> introTasks_;
    // Open, with the card's window still to show after the glow's first frame.
    bool cardComing_ = false;
    std::shared_ptr<PopupWindow*> self_ = std::make_shared<PopupWindow*>(this);
};

}  // namespace quillaro::app
