// CursorWindows: the shell's windows. The popup at the pointer (spotlight or
// panel card, with its opening animation), the pointer glow and the alert
// chip (each a window class of its own that this one drives), a window per
// chat, and the tray item with its menu; the rules for when the
// popup closes (Escape, clicks elsewhere, the toggle), pinning, resizing and
// expanding, the panel's route, and the one-line outcome notice. The views
// inside the windows come from `Views`: the chip's is the alert chip view and
// the glow's the pointer glow; the card and a chat's window default to plain
// placeholders when none is given.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/base/scheduler.h"
#include "app/delivery/hotkeys.h"
#include "app/platform/platform.h"
#include "app/store/allow_confirm.h"
#include "app/store/app_store.h"
#include "app/store/chat_commands.h"
#include "app/windows/alert_presenter.h"
#include "app/store/chat_replies.h"
#include "app/store/notice_board.h"
#include "app/windows/chip_item.h"
#include "app/windows/cursor_panel.h"
#include "app/windows/outside_clicks.h"
#include "app/windows/panel_route.h"
#include "app/windows/session_windows.h"
#include "app/windows/shell_windows.h"
#include "app/windows/tray_item.h"
#include "app/windows/window_placement.h"
#include "core/sound/sound_synth.h"

class Backend;
class QMenu;

namespace quillaro::app {

class ImagePreview;

enum class CardKind { panel, spotlight };
enum class IntroPhase { idle, glow, face, eyes, morph, done };

class CursorWindows : public QObject, public ShellWindows {
    Q_OBJECT
public:
    static constexpr double kToggleGuard = 0.6;
    static constexpr double kPreviewQuiet = 0.5;
    static constexpr double kFade = SessionWindows::kFade;  // the popup fades out as a chat's window does
    static constexpr double kRouteInstant = 0.4;
    static constexpr double kPanelDelay = 0.18;
    static constexpr double kHintDelay = 1.0;
    static constexpr double kDemoDelay = 0.25;

    struct Services {
        Platform& platform;
        Hotkeys& hotkeys;
        AppStore& store;
        Scheduler& scheduler;
        const Clock& clock;
        ImagePreview* preview = nullptr;
        std::function<void()> onboarding = {};
        std::function<void()> quit = {};
        QString version = {};
        // The demo items of the tray menu (QV_DEMO when absent).
        std::optional<bool> demoAllowed = {};
        // Brings a chat's application forward; none in tests.
        Backend* backend = nullptr;
        // Plays an interface sound (the engine skips it when muted or switched off).
        std::function<void(SoundSynth::Name::Kind, float volume)> interfaceSound = {};
        // The global shortcut's key caps, which the alert chip shows.
        std::function<QStringList()> keycaps = {};
        // Plays the alert sound of a kind (the demo alerts).
        std::function<void(Alert::Kind)> alertSound = {};
    };
    // The views hosted by the windows; each gets the windows to read and act on.
    struct Views {
        std::function<QWidget*(CursorWindows&)> card;
        std::function<QWidget*(CursorWindows&)> chip;
        std::function<QWidget*(CursorWindows&, const UUID&, QPointF origin)> session;
        std::function<QWidget*(CursorWindows&, const QImage& cursor)> glow;
    };

    CursorWindows(Services services, Views views = {});
    ~CursorWindows() override;

    // ShellWindows
    bool popupVisible() const override;
    void togglePopup() override;
    void openPanel() override;
    void dismissPopup(bool restoreFocus) override;
    void escape() override;
    void panelKey(uint32_t keyCode) override;
    void presentAlert(const Alert& alert, const AlertDelivery& delivery) override { alerts_.present(alert, delivery); }
    void buildMenu() override;
    void refresh() override;
    void screensChanged() override;
    void showOnboarding() override;
    void flash(const QString& text) override { flash(text, std::nullopt); }
    void openSessionWindow(const UUID& chat, const QRectF& from) override;
    void cleanUp() override;
    bool takesPanelKeys(const QWidget& receiver) const override;
    void openOnChat(const UUID& chat) override;

    // Opening
    void open(CardKind kind, Route route);
    CardKind cardKind() const { return cardKind_; }
    IntroPhase introPhase() const { return introPhase_; }
    const WindowPlacement::IntroGeometry& intro() const { return intro_; }
    bool glowLit() const { return alerts_.glow().lit(); }
    QColor glowColor() const { return alerts_.glow().color(); }
    bool closing() const { return closing_; }
    bool routeInstant() const { return routeInstant_; }
    int openToken() const { return openToken_; }
    CursorPanel* popup() const { return popup_; }
    QRectF popupFrame() const;
    // The popup takes the keyboard (typing in the spotlight, recording).
    void activateTextEntry() override;
    bool activatedForText() const { return activatedForText_; }
    // The chat the popup was last opened on (a notification's review); none
    // for every other opening.
    const std::optional<UUID>& openedOn() const { return openedOn_; }
    // A click in another program (from the pointer watch).
    void outsideEvent(OutsideInput::Event event);
    // Shows an attached file large (an image) or opens it; the chat views and
    // the popup's strips call this on a click.
    void showAttachment(const QString& path);
    // A key or a press in one of the app's windows, before the window sees it.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Pinning, resizing, expanding
    bool pinned() const { return pinned_; }
    void togglePinned();
    bool expanded() const { return expanded_; }
    void toggleExpanded();
    // The card's views set this when the user starts dragging the card.
    void armDrag() { dragArmed_ = true; }
    QSizeF cardSize() const;
    void resizeCard(bool animated, const std::function<void()>& change);

    // Navigation: the panel's route (see PanelRoute)
    const Route& route() const { return route_.route(); }
    bool navForward() const { return route_.forward(); }
    std::optional<UUID> selectedSession() const { return route_.selected(); }
    void navigate(const Route& to, bool forward);
    void openSession(const UUID& chat);
    void back();
    void goHome();
    std::optional<Session> currentSession() const { return route_.currentSession(s_.store, expanded_); }
    void flash(const QString& text, std::optional<UUID> chat);
    void flash(Notice notice);
    void hintOnce(const QString& key, const QString& text, std::optional<UUID> chat);
    NoticeBoard& notices() { return notices_; }

    // Chat actions (see ChatCommands), each ending in its notice.
    void decide(const UUID& chat, bool allow) { commands_.decide(chat, allow); }
    void allowPressed(const UUID& chat) { commands_.allowPressed(chat); }
    AllowConfirm& allowConfirm() { return commands_.allowConfirm(); }
    void stopSession(const UUID& chat) { commands_.stop(chat); }
    void endSession(const UUID& chat) { commands_.end(chat); }
    // Closes the chat's window and leaves its page before the store removes it.
    void removeSession(const UUID& chat);
    ChatReplies::ContinuePlan continuePlan(const Session& chat) const { return commands_.continuePlan(chat); }
    bool reply(const UUID& chat, const QString& text) { return commands_.reply(chat, text); }
    const std::optional<ChatCommands::PendingSend>& pendingSend() const { return commands_.pendingSend(); }
    void connectAgent(Agent agent) { commands_.connectAgent(agent); }
    void openInAgentApp(const UUID& chat);

    // Panel keys: the list that acts now.
    std::vector<uint32_t> panelKeys();

    // Alerts (see AlertPresenter)
    const std::vector<ChipItem>& chipItems() const { return alerts_.chip().items(); }
    CursorPanel* chip() const { return alerts_.chip().panel(); }
    CursorPanel* glow() const { return alerts_.glow().panel(); }
    void setChipHovered(bool hovered) { alerts_.chip().setHovered(hovered); }
    void glowOnly(GlowColor color) { alerts_.glowOnly(color); }
    void showChip(std::vector<ChipItem> items) { alerts_.showChip(std::move(items)); }
    void hideAlert(bool keepGlow) { alerts_.hide(keepGlow); }
    void openFromChip();
    void demoAlert(SessionStatus status) { alerts_.demo(status); }

    // Session windows (see SessionWindows)
    CursorPanel* sessionWindow(const UUID& chat) const { return sessions_.window(chat); }
    size_t sessionWindowCount() const { return sessions_.count(); }
    void closeSessionWindow(const UUID& chat) { sessions_.close(chat); }

    // The tray (see TrayItem)
    QMenu* menu() const { return tray_.menu(); }
    QMenu* menuWithoutTray() const { return tray_.menuWithoutTray(); }

signals:
    // Any state the views show changed.
    void changed();

private:
    ScreenSpace space() const;
    QRectF visibleFrameAt(QPointF point, const QRectF& fallback) const;
    std::vector<QRectF> visibleFrames() const;
    // The panel card of this size beside the pointer where the popup opened.
    QRectF placement(QSizeF size) const;
    bool reduceMotion() const;
    double now() const;
    bool previewOpen() const;
    bool previewBlocksClicks() const;
    // Starts or stops the watch of presses and Escape in other programs.
    void watchOutside(bool on);
    void placePopup();
    void scheduleIntro(double after, std::function<void()> step);
    void finishIntro();
    void cancelIntro();
    void finishDismiss();
    // The popup takes the keyboard from the program that had it.
    void takeKeyboard();
    void updatePanelKeys();
    void windowMoved();
    void fade(QWidget& window, double from, double to, double seconds, std::function<void()> done);
    void later(double seconds, std::function<void()> work);
    void play(SoundSynth::Name::Kind sound, float volume);

    Services s_;
    Views views_;
    NoticeBoard notices_;
    ChatCommands commands_;
    OutsideClicks outside_;
    AlertPresenter alerts_;

    QPointer<CursorPanel> popup_;
    SessionWindows sessions_;
    TrayItem tray_;

    CardKind cardKind_ = CardKind::spotlight;
    PanelRoute route_;
    bool expanded_ = false;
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
    std::vector<Scheduler::Handle> otherTasks_;
};

}  // namespace quillaro::app
