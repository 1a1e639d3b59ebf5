// CursorWindows: the shell's windows, one façade over the classes that do
// each job: PopupWindow (the popup at the pointer and its life), PanelRoute
// (the panel's pages), AlertPresenter (the glow and the chip), SessionWindows
// (a window per chat), TrayItem (the tray's menu and picture) and
// ChatCommands (the chat actions and their notices). It holds what joins
// them: the views it hands each window, the panel's keys and the one-line
// outcome notice. The views inside the windows come from `Views`: the chip's
// is the alert chip view; the card and a chat's window default to plain
// placeholders when none is given. The glow's window keeps its own view.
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
#include "app/windows/popup_window.h"
#include "app/windows/session_windows.h"
#include "app/windows/shell_windows.h"
#include "app/windows/tray_item.h"
#include "app/windows/window_tasks.h"
#include "app/windows/window_placement.h"
#include "core/sound/sound_synth.h"

class QMenu;

namespace quillaro::app {
class Backend;

class ImagePreview;

class CursorWindows : public QObject, public ShellWindows {
    Q_OBJECT
public:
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
    };

    CursorWindows(Services services, Views views = {});
    ~CursorWindows() override;

    // ShellWindows
    bool popupVisible() const override { return popupWindow_.popupVisible(); }
    void togglePopup() override { popupWindow_.togglePopup(); }
    void openPanel() override { popupWindow_.openPanel(); }
    void dismissPopup(bool restoreFocus) override { popupWindow_.dismissPopup(restoreFocus); }
    void escape() override { popupWindow_.escape(); }
    void panelKey(uint32_t keyCode) override;
    void presentAlert(const Alert& alert, const AlertDelivery& delivery) override { alerts_.present(alert, delivery); }
    void buildMenu() override;
    void refresh() override;
    void screensChanged() override { popupWindow_.screensChanged(); }
    void showOnboarding() override;
    void flash(const QString& text) override { flash(text, std::nullopt); }
    void openSessionWindow(const UUID& chat, const QRectF& from) override;
    void cleanUp() override;
    bool takesPanelKeys(const QWidget& receiver) const override { return popupWindow_.takesPanelKeys(receiver); }
    void openOnChat(const UUID& chat) override { popupWindow_.openOnChat(chat); }
    void warm() override { popupWindow_.warm(); }

    // Opening (see PopupWindow)
    void open(CardKind kind, Route route) { popupWindow_.open(kind, route); }
    CardKind cardKind() const { return popupWindow_.cardKind(); }
    IntroPhase introPhase() const { return popupWindow_.introPhase(); }
    const WindowPlacement::IntroGeometry& intro() const { return popupWindow_.intro(); }
    bool glowLit() const { return alerts_.glow().lit(); }
    QColor glowColor() const { return alerts_.glow().color(); }
    bool closing() const { return popupWindow_.closing(); }
    bool routeInstant() const { return popupWindow_.routeInstant(); }
    int openToken() const { return popupWindow_.openToken(); }
    CursorPanel* popup() const { return popupWindow_.popup(); }
    QRectF popupFrame() const { return popupWindow_.popupFrame(); }
    int cardMargin() const { return popupWindow_.cardMargin(); }
    // The popup takes the keyboard (typing in the spotlight, recording).
    void activateTextEntry() override { popupWindow_.activateTextEntry(); }
    bool activatedForText() const { return popupWindow_.activatedForText(); }
    // The chat the popup was last opened on (a notification's review); none
    // for every other opening.
    const std::optional<UUID>& openedOn() const { return popupWindow_.openedOn(); }
    // A click in another program (from the pointer watch).
    void outsideEvent(OutsideInput::Event event) { popupWindow_.outsideEvent(event); }
    // Shows an attached file large (an image) or opens it; the chat views and
    // the popup's strips call this on a click.
    void showAttachment(const QString& path);
    // A key or a press in one of the app's windows, before the window sees it.
    bool eventFilter(QObject* watched, QEvent* event) override { return popupWindow_.eventFilter(watched, event); }

    // Pinning, resizing, expanding
    bool pinned() const { return popupWindow_.pinned(); }
    void togglePinned() { popupWindow_.togglePinned(); }
    bool expanded() const { return popupWindow_.expanded(); }
    void toggleExpanded() { popupWindow_.toggleExpanded(); }
    // The card's views set this when the user starts dragging the card.
    void armDrag() { popupWindow_.armDrag(); }
    QSizeF cardSize() const { return popupWindow_.cardSize(); }
    void resizeCard(bool animated, const std::function<void()>& change) { popupWindow_.resizeCard(animated, change); }

    // Navigation: the panel's route (see PanelRoute)
    const Route& route() const { return route_.route(); }
    bool navForward() const { return route_.forward(); }
    std::optional<UUID> selectedSession() const { return route_.selected(); }
    void navigate(const Route& to, bool forward);
    void openSession(const UUID& chat);
    void back();
    void goHome();
    std::optional<Session> currentSession() const { return route_.currentSession(s_.store, expanded()); }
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
    void updatePanelKeys();
    void play(SoundSynth::Name::Kind sound, float volume);

    Services s_;
    Views views_;
    NoticeBoard notices_;
    ChatCommands commands_;
    WindowTasks tasks_;
    PanelRoute route_;
    AlertPresenter alerts_;
    SessionWindows sessions_;
    TrayItem tray_;
    // Declared last: goes first, with the card whose views read the others.
    PopupWindow popupWindow_;
};

}  // namespace quillaro::app
