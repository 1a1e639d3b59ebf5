// PopupModel: the popup at the pointer without its pixels. It owns the
// popup's state (the field's text, the ring's open state, position and agent
// scope, the pasted block and attachments, the new-chat card, the arming of
// a risky Allow), derives what the ring lists and what is selected, and
// carries out every key and action of the popup through the narrow ports
// onto the store, the controller, the drafts, the sounds and the clipboard.
//
// GUI thread only. The view calls storeChanged() when the store publishes,
// says whether its bar shows (setBarShown), translates its keys into
// PopupKey and redraws on `changed`.
#pragma once

#include <QObject>
#include <QPointF>

class QMimeData;
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/attachments/attachments.h"
#include "app/base/scheduler.h"
#include "app/kit/text_input_rules.h"
#include "app/mascot/avatar_animation.h"
#include "app/platform/clipboard.h"
#include "app/popup/card_texts.h"
#include "app/popup/chat_chips.h"
#include "app/popup/dial_entry.h"
#include "app/popup/handoff_model.h"
#include "app/popup/popup_key.h"
#include "app/popup/popup_ports.h"
#include "app/popup/request_sight.h"
#include "app/store/allow_confirm.h"
#include "app/store/draft_store.h"

namespace quillaro::app {

// The bar's outline colour, by role; the view maps roles to colours.
enum class PopupAccent { neutral, handoffChat, copied, risky, permission, reply };

// One two-step button under the front chat of the ring.
struct ChatAction {
    enum class Kind { stop, end, remove };
    Kind kind;
    QString symbol;
    QString title;
    QString confirmTitle;
    bool red = false;  // else the muted tone
    QString help;

    bool operator==(const ChatAction&) const = default;
};

// One pill of the platform rail: "All" (no agent) or one agent.
struct RailPill {
    std::optional<Agent> agent;
    QString label;  // "All", "CC", "Cx", "Cu", "AG"
    int count = 0;
    bool selected = false;
    bool live = false;  // has chats; "All" always
    std::optional<PlatformUsage> usage;
    QString detail;  // the tooltip
};

class PopupModel : public QObject {
    Q_OBJECT
public:
    struct Ports {
        PopupStore& store;
        PopupController& controller;
        PopupSounds& sounds;
        DraftStore& drafts;
        Clipboard& clipboard;
        const Attachments& attachments;
        Scheduler& scheduler;
        BackgroundRunner& runner;
        const Clock& clock;
    };

    static constexpr double kDisarmAfter = AllowConfirm::kDisarmAfter;
    static constexpr double kFollowUpAfter = 0.3;
    static constexpr int kPasteLimit = 120;  // characters typed into the field; longer becomes a block
    static constexpr int kWrapLimit = 34;
    static constexpr int kFolderLimit = 5;
    // The bar handle's tooltip, also said once as a hint when the popup first shows.
    static QString barHint() { return QStringLiteral("Hold the bar anywhere and drag to move it"); }
    static constexpr int kQuickReplyKeys = 4;

    explicit PopupModel(Ports ports, QObject* parent = nullptr);
    ~PopupModel() override;

    // Asked each time a hand-off starts: the desktop's setting may change while the popup lives.
    void setReduceMotion(std::function<bool()> reduceMotion) { reduceMotion_ = std::move(reduceMotion); }

    // State.
    const QString& query() const { return query_; }
    bool newChat() const { return newChat_; }
    Agent newAgent() const { return newAgent_; }
    // The pasted block and files of what the popup shows: the selected chat's,
    // the new-chat card's, or the bar's (beside its search) on the closed ring.
    const std::optional<QString>& pasted() const { return shownChips().pasted; }
    const QStringList& attachments() const { return shownChips().files; }
    bool expanded() const { return expanded_; }
    double pos() const { return pos_; }
    const std::optional<Agent>& scope() const { return scope_; }
    // The chat agent entries turn to: the one last replied to, or the one the
    // follow-up of an answer went on to; the chat of a message in the making
    // comes before it (see heldChat).
    const std::optional<UUID>& preferredChat() const { return preferredChat_; }
    bool armed() const { return confirm_.isArmed(); }
    double shake() const { return shake_; }
    int folderIndex() const { return folderIndex_; }
    bool dropTargeted() const { return dropTargeted_; }
    // The ring entry under the pointer.
    const std::optional<int>& hover() const { return hover_; }
    void setHover(std::optional<int> index);
    // Counters the view animates on: a bump of the faces, a nudge of the hub, a level change.
    int pops() const { return pops_; }
    int hubKicks() const { return hubKicks_; }
    int levelChanges() const { return levelChanges_; }
    HandoffModel& handoff() { return *handoff_; }

    // The ring's chats in order, read once per change of the store.
    const std::vector<Session>& chats() const { return chats_; }
    // Derived, afresh on each call.
    bool searching() const;
    std::optional<Agent> scopedAgent() const;
    const std::vector<DialEntry>& entries() const;
    int chatCountInScope() const;
    int selectedIndex() const;
    std::optional<DialEntry> targetEntry() const;
    std::optional<Session> permission() const;
    std::optional<Session> replyRequest() const;
    PopupAccent accent() const;
    bool needsYou() const;
    bool wrapsInBar() const;
    // What the bar's mascot plays; none plays its mood's own animation.
    std::optional<AvatarAnimation> barAnimation() const;
    int pastedLines() const;
    QString placeholder() const;
    QString fullMessage() const;
    std::vector<QString> folders() const;
    std::optional<QString> chosenFolder() const;
    std::vector<ChatAction> chatActions(const Session& chat) const;
    // The agents with a pill: those with chats, and those installed.
    std::vector<Agent> railAgents() const;
    RailPill railPill(std::optional<Agent> agent) const;
    // Whether a stopped chat shows the continue card instead of taking a reply.
    bool showContinueCard(const Session& chat) const;
    // The chat whose continue card shows, if any.
    std::optional<Session> continueCardChat() const;
    // What the continue card says about that chat.
    CardTexts::ContinueCard continueCard(const Session& chat) const;
    // The new-chat card asks to sign in: the store knows the chosen agent's tool is signed out.
    bool signInRowShown() const;
    // The quick replies the reply card offers: the first four.
    QStringList shownQuickReplies() const;
    // The permission row shows the current request's command only in part.
    bool commandShownCut() const;
    // Something has been typed since the current request showed: from then
    // on letters are text, never its answer.
    bool typedSinceRequest() const;
    // …and the field holds text: it shows instead of the permission row, and
    // the card under the bar shows what is asked.
    bool typingOverRequest() const;
    // A paste was asked for and the clipboard's owner has not answered yet:
    // what it brings is the user's text, so no Return sends or answers meanwhile.
    bool pasteComing() const { return pastesComing_ > 0; }
    // A permission was just answered and the popup has not yet gone on to
    // what waits next (or closed): the bar shows no field meanwhile, only
    // the next request once it comes.
    bool movingOn() const { return movingOn_; }
    // Where the shown permission request stands among its chat's: the ones
    // answered here one after another, then it, of those and the ones still
    // held ("2 of 2"). None while the chat holds it alone.
    std::optional<std::pair<int, int>> requestPlace() const;
    // The chat the message in the making is for: while the field holds text
    // (or the chat's pasted block or files) typed for a chat on the open
    // ring, the ring stays on that chat whatever comes and goes; only the
    // user's own moves take it elsewhere.
    std::optional<UUID> heldChat() const;
    // The request the bar shows had been seen when the key being handled was
    // pressed: only then do its keys answer it (see RequestSight).
    bool requestSeen() const { return sight_.seen(); }
    // A key that would have answered the bar's request before it was seen.
    // The request the popup opened on takes it as soon as its row shows;
    // any other holds it back, and the bar says what to press.
    void holdBack(const PopupKey& key, RequestSight::HeldKey sign);
    // What the bar adds about a key held back (" · just came: press ⏎ again
    // to allow"); empty when none was.
    QString heldKeyNote() const;

    // Events.
    void resetForOpen();
    // The popup came on screen: it starts clean and, the first time ever,
    // says how to move it.
    void cameOnScreen();
    void storeChanged();
    // Whether the bar shows its content: the popup is on screen and its bar
    // has grown. Only what it shows can have been seen.
    void setBarShown(bool shown);
    // The field's text changed.
    void setQuery(const QString& text);
    void setDropTargeted(bool on);
    // True when the key was used and must not reach the field (see PopupKeyMap).
    bool keyPressed(const PopupKey& key);
    // A key typed over the permission row starts the user's text: from then
    // on letters are text, never the request's answer.
    void startTypingOverRequest();
    bool handleMove(FieldMove move);
    // Return in the field.
    void submit();
    void tapCanvas(QPointF point);
    // The wheel (lines) or a touchpad (precise, in points) over the canvas;
    // true when it turned the ring. The ring snaps to an entry soon after.
    bool scrolled(QPointF point, double deltaY, bool precise, bool ended);
    // The pointer over the canvas, none once it left: which face it lifts.
    void hoverMoved(std::optional<QPointF> point);

    // Navigation.
    void go(int index);
    void toggleDial();
    void openSelected();
    void selectPlatform(std::optional<Agent> agent);
    void cyclePlatform();
    void drill(Agent agent);
    void back();

    // Actions.
    void allowPressed();
    void answer(bool allow);
    void sendQuickReply(const QString& text);
    void stopChat(const Session& chat);
    void endChat(const Session& chat);
    void removeChat(const Session& chat);
    // The remove key: a press on the chat's Remove pill, which arms first.
    void pressRemove(const Session& chat) { emit removePressed(chat); }
    void attach(const QStringList& files);
    // Items dropped on the popup: read into the attachments folder in the
    // background, then attached; a drop that gives no file says so.
    void dropped(const QMimeData& items);
    void removeAttachment(const QString& file);
    // A click on an attached file: shown large, or opened.
    void showAttachment(const QString& file);
    void removePasted();
    // Ctrl+V: the clipboard is read once, without waiting on its owner, and
    // what comes goes where the user pasted. Always used: the field never
    // reads the clipboard itself.
    bool pasteKey();
    // A middle click in the field: the selection (X11's primary), pasted at
    // the field's caret, which the click has put there.
    void pasteSelection();
    void toggleNewChat();
    void chooseAgent(Agent agent);
    void chooseFolder(int index);
    void pickedFolder(const QString& folder);
    // The project-folder dialog the card's last row runs; none when cancelled.
    using FolderPicker = std::function<std::optional<QString>()>;
    void setFolderPicker(FolderPicker picker) { folderPicker_ = std::move(picker); }
    // Runs it (the popup's window keeps the popup open meanwhile), then the
    // field takes the keyboard back.
    void pickFolder();
    // The dialog of the paperclip button: the files to attach, none when cancelled.
    using FilePicker = std::function<QStringList()>;
    void setFilePicker(FilePicker picker) { filePicker_ = std::move(picker); }
    // Runs it as pickFolder does and attaches what it gives.
    void pickFiles();
    // The input row's close button (shown while pinned) and the field's activation.
    void closePopup();
    void activateTextEntry();
    bool pinned() const;
    void startNewChat();
    // Opens the selected chat in its own window.
    void openChatWindow();
    // The sign-in row: starts the chosen agent's own sign-in.
    void signInNewAgent();
    // The continue card's chips.
    void openInAgentApp(const Session& chat);
    void connectAgent(Agent agent);
    // The permission row reports whether its command had to be shortened to
    // fit; a shortened command takes the second press like a risky one.
    void setCommandShownCut(bool cut);
    // The permission row also reports how much taller than usual the bar is
    // to hold its command on more lines; the bar grows by that while the
    // request shows.
    void setBarGrowth(double growth);
    double barGrowth() const;
    void startHandoff();
    void handoffSave();
    void handoffOpen(Agent agent);
    // The agents a hand-off can go to: installed ones other than the chat's own.
    std::vector<Agent> otherAgents() const;

signals:
    void changed();
    // The popup opened again: its field starts afresh from the saved draft.
    void opened();
    // The remove key was pressed on this chat.
    void removePressed(const quillaro::app::Session& chat);
    // Pasted text short enough to be typed: the field inserts it at its caret.
    void typePasted(const QString& text);

private:
    void selectionChanged(int index);
    // Turns the ring to the chat the popup was opened on, if any.
    void showOpenedOn();
    void changeLevel(const std::function<void()>& body);
    void setPos(double pos);
    // 0.3 s after the request `answered` showed was answered: the next chat
    // that needs the user (the same one, when another of its requests
    // waits), or closed.
    void afterAnswer(const Session& answered);
    // The first chat of `agent` that needs the user, the request answered apart.
    std::optional<Session> nextOfAgent(Agent agent, const Session& answered) const;
    // The request the bar shows: a permission, or a chat waiting for a reply.
    std::optional<Session> barRequest() const;
    // Tells the sight what the bar shows now.
    void updateSight();
    void shakeButton();
    // Whose the field's text and chips are, kept with whom they were typed,
    // pasted or dropped for: the selected chat's (under its chips key) while
    // the ring is open; the bar's on the closed ring, which shows no chat (a
    // search, or what waits for the first chat that shows). The new-chat
    // card's are never kept (none).
    std::optional<QString> inputOwner() const;
    QString savedText(const QString& owner) const;
    // Whether text or chips wait under `owner`.
    bool holdsDraft(const QString& owner) const;
    // Keeps `text` under `owner`, beside its chips.
    void putText(const std::optional<QString>& owner, const QString& text);
    // The field shows the text of whom the popup shows now.
    void followTextOwner();
    void saveDraft();
    const Chips& chipsOf(const std::optional<QString>& owner) const;
    void putChips(const std::optional<QString>& owner, const Chips& chips);
    const Chips& shownChips() const { return chipsOf(inputOwner()); }
    // Makes room for something pasted or attached, and says whose it is: the
    // closed ring opens, so that the chat it goes to shows it, unless a search
    // holds the field; over a request's row it is the user's text, which the
    // field shows with the request under it.
    std::optional<QString> openForInput();
    // Where a paste was made: it goes there, however long the clipboard's
    // owner took to answer.
    struct PasteSpot {
        std::optional<QString> owner;
        bool expanded = false;
        bool newChat = false;
        bool operator==(const PasteSpot&) const = default;
    };
    PasteSpot pasteSpot() const { return {inputOwner(), expanded_, newChat_}; }
    void paste(Clipboard::Selection selection);
    void pasteCame(const ClipboardContents& contents, const PasteSpot& spot);
    // What the field holds, typed or pasted (chips), for the chat it shows.
    bool holdsInput() const;
    // Adds files to `owner`'s chips; none for what the popup shows by then.
    void attachTo(const QStringList& files, std::optional<QString> owner);
    // Runs a picker, then gives the field the keyboard the picker had.
    template <typename Picker>
    auto runPicker(const Picker& picker);
    void flash(const QString& text, NoticeTone tone, std::optional<UUID> chat = std::nullopt);
    // The card's chips go with it.
    void closeCard();
    void playInterface(SoundSynth::Name name, float volume);
    void playUnlessMuted(SoundSynth::Name name, float volume);
    void readChats();
    // Applies the rules that follow a change of the entries or the folders.
    void settle();

    Ports ports_;
    std::unique_ptr<HandoffModel> handoff_;
    std::function<bool()> reduceMotion_ = [] { return false; };

    QString query_;
    std::optional<QString> queryOwner_ = DraftStore::barKey;  // whose text query_ is (see inputOwner)
    std::optional<UUID> queryChat_;                           // the chat of that owner, if a chat's
    bool newChat_ = false;
    Agent newAgent_ = Agent::claude;
    ChatChips chips_;
    Chips cardChips_;  // the new-chat card's, never saved
    // What the field held when the new-chat card opened.
    struct Stash {
        bool held = false;  // something typed, pasted or attached
        bool search = false;
    };
    std::optional<Stash> stash_;
    bool dropTargeted_ = false;
    int pastesComing_ = 0;
    int folderIndex_ = 0;
    std::optional<QString> pickedFolder_;
    FolderPicker folderPicker_;
    FilePicker filePicker_;
    bool expanded_ = false;
    double pos_ = 0;
    std::optional<QString> anchorID_;
    std::optional<UUID> preferredChat_;
    std::optional<int> hover_;
    std::optional<Agent> scope_;
    // Allow armed for one request never allows another.
    AllowConfirm confirm_;
    std::optional<AllowConfirm::Request> shownCutFor_;
    std::optional<std::pair<AllowConfirm::Request, double>> growthFor_;
    std::optional<AllowConfirm::Request> typedOver_;
    RequestSight sight_;
    bool barShown_ = false;
    // The request this opening came on, waiting since before it: the glow
    // and the chip announced it. Until the bar shows another.
    std::optional<RequestSight::Request> announced_;
    // An answer to it pressed before its row showed, which the row takes.
    std::optional<PopupKey> early_;
    Scheduler::Handle snapTask_ = 0;
    double shake_ = 0;
    int pops_ = 0;
    int hubKicks_ = 0;
    int levelChanges_ = 0;
    std::vector<Session> chats_;
    mutable std::optional<std::vector<DialEntry>> entries_;  // for entriesFor_
    mutable RingQuery entriesFor_;
    std::vector<QString> lastIds_;
    std::vector<Scheduler::Handle> pending_;  // shake frames and follow-ups
    bool movingOn_ = false;
    // The chat whose permissions were answered here one after another, how
    // many, and the last of them (which the store may show a moment longer).
    struct AnsweredInRow {
        UUID chat;
        int count = 0;
        std::optional<UUID> last;
    };
    std::optional<AnsweredInRow> answeredInRow_;
};

}  // namespace quillaro::app
