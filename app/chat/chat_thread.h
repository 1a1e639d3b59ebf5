// ChatThread: the scrolling body of one chat. Its rows (messages, groups of
// tool steps, notes, questions) come from the chat's timeline, followed by
// what the chat needs now: the last action's receipt, the permission card,
// the working indicator with its stall warning, the ended notice. It keeps
// itself scrolled to the newest content and talks to nothing but its actions.
// An update changes the rows in place by their ids: a new row comes in, a
// changed one is drawn anew, the others (and a selection or menu in them)
// stay as they are. A past chat, which nothing here can continue, closes
// with "Session ended" in place of the notices that would offer to.
#pragma once

#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/base/scheduler.h"
#include "app/chat/chat_row.h"
#include "app/chat/entrances.h"
#include "app/chat/leaving_views.h"
#include "app/chat/thread_rules.h"
#include "app/kit/animator.h"
#include "app/store/continue_plan.h"
#include "app/store/notice_board.h"
#include "app/store/view_types.h"

class QLayout;
class QVBoxLayout;

namespace quillaro::app {
class ConfirmPill;
class CopyMarker;
class MotionGate;
class Thumbnails;

class ChatThread : public QScrollArea {
public:
    struct Actions {
        std::function<void()> openApp;
        std::function<void()> connect;
        std::function<void()> stop;
        std::function<void(bool allow)> decide;
        // Sends a question's answer; true when it went.
        std::function<bool(const QString&)> answer;
        // A click on an attached file.
        std::function<void(const QString&)> showFile;
        // Allow waits for its second press.
        std::function<bool()> allowArmed;
    };
    struct Options {
        quillaro::app::Thumbnails* thumbnails = nullptr;  // pictures of attached files; none shows names
        quillaro::app::Scheduler* scheduler = nullptr;    // the GUI thread's when absent
        QString home;                                      // written "~" in folders
        MotionGate* gate = nullptr;                        // reduce motion; the shared gate when absent
        const quillaro::Clock* clock = nullptr;            // the animations' clock; monotonic when absent
        bool requestKeys = true;  // D and Return answer a request here: its card shows their keys
    };

    // A long thread opens with its newest rows; scrolling up to the top of
    // what is built brings in this many more each time.
    static constexpr size_t rowsPerPage = 80;

    ChatThread(Actions actions, Options options, QWidget* parent = nullptr);
    ~ChatThread() override;

    // A scrolling view's own hint, never its rows' sum: asking the rows
    // would lay out every message's text at a width it is never shown at,
    // before the layout that counts, each time its page is shown.
    QSize sizeHint() const override;

    // Shows the chat as it is now; `live` false for a chat kept in the history.
    void setChat(const quillaro::app::Session& session, std::optional<quillaro::app::Notice> receipt,
                 quillaro::app::ContinuePlan plan, bool saved, bool live = true);
    const std::vector<quillaro::app::ChatRow>& rows() const { return rows_; }
    const quillaro::app::ThreadViewState& viewState() const { return state_; }
    // The thread's one marker of the message copied last.
    CopyMarker& copyMarker() { return *copied_; }
    // Whether the scroll to the newest content is under way.
    bool scrolling() const { return scroll_.moving(animator_.now()); }
    double scrollTarget() const { return scroll_.target(); }
    // Where the scroll stands at the animator's now.
    double scrollPosition() const { return scroll_.value(animator_.now()); }
    // Pictures of views on their way out.
    size_t leavingCount() const { return leaving_.count(); }

private:
    // What a row's view shows: the row and what it reads of the chat and the
    // view state. A view is kept while its look stays the same.
    struct RowLook {
        quillaro::app::ChatRow row;
        QRgb tint = 0;
        quillaro::app::Agent agent{};
        quillaro::app::SessionStatus face{};
        bool longOpen = false;
        quillaro::app::ThreadRules::Group group{};
        quillaro::app::ThreadRules::QuestionState question{};
        bool operator==(const RowLook&) const = default;
    };

    // Builds the thread again for the chat and view state as they are now:
    // which keys show, the entrances and leavings, the views in their order.
    void rebuild();
    void makeContent();
    std::vector<std::pair<QString, Animation>> keysShown(const quillaro::app::ThreadRules::Foot& foot) const;
    void bounceReceipt();
    // Rows whose look stays keep their views; the others and the blocks are made.
    std::vector<QWidget*> viewsInOrder(const quillaro::app::ThreadRules::Foot& foot);
    void placeInColumn(const std::vector<QWidget*>& order);
    RowLook lookOf(size_t index) const;
    void showEarlierRows();
    void scrollToBottom(bool animated);
    QWidget* rowView(size_t index);
    QWidget* userBubble(const quillaro::app::ChatRow& row, const quillaro::app::ChatRow::User& user);
    QWidget* agentBubble(const quillaro::app::ChatRow& row, const quillaro::app::ChatRow::Agent& agent);
    // A group of steps: its header, and its steps while open.
    QWidget* activity(const quillaro::app::ChatRow& row, const quillaro::app::ChatRow::Activity& group);
    QWidget* groupHeader(const quillaro::app::ChatRow& row, const quillaro::app::ChatRow::Activity& group,
                         const QString& summary, bool open, QWidget* plate);
    QWidget* groupSteps(const quillaro::app::ChatRow& row, const quillaro::app::ChatRow::Activity& group,
                        const quillaro::app::ThreadRules::Group& shown, QWidget* plate);
    QLayout* stepLine(const quillaro::app::TimelineEvent& step, QWidget* steps);
    QWidget* note(const quillaro::app::ChatRow::Note& note);
    QWidget* question(size_t index, const quillaro::app::ChatRow::Question& question);
    QWidget* workingIndicator(const quillaro::app::ThreadRules::Foot& foot);
    QWidget* emptyState();
    QWidget* pastNotice();
    void toggle(std::set<quillaro::UUID>& set, const quillaro::UUID& id);
    // Starts the entrances of the keys that were not shown before.
    void enterNewKeys(const std::vector<std::pair<QString, Animation>>& shown);
    // Lets the views of the keys no longer shown go their way.
    void leaveOldKeys(const std::vector<std::pair<QString, Animation>>& shown);
    void onFrame();
    bool reduceMotion() const;
    // Runs `task` on the scheduler's next turn, unless the thread is gone by then.
    void onNextTurn(std::function<void()> task);

    Actions actions_;
    Options options_;
    quillaro::app::Scheduler& scheduler_;
    quillaro::app::Session session_;
    std::optional<quillaro::app::Notice> receipt_;
    quillaro::app::ContinuePlan plan_ = quillaro::app::ContinuePlan::replyNow;
    bool saved_ = false;
    bool live_ = true;
    std::vector<quillaro::app::ChatRow> rows_;
    quillaro::app::ThreadViewState state_;
    MotionGate* gate_;
    Animator animator_;
    Entrances entrances_;
    LeavingViews leaving_;
    std::unique_ptr<CopyMarker> copied_;
    std::set<QString> shownKeys_;     // rows and blocks of the last build
    std::map<QString, QPointer<QWidget>> views_;  // the views of the last build, by key
    std::map<QString, RowLook> looks_;            // what the row views of the last build show
    QPointer<ConfirmPill> stallStop_;
    bool built_ = false;              // the first build comes in at once
    AnimatedValue scroll_;            // the spring to the newest content
    bool scrollRunning_ = false;
    bool awaitingLayout_ = false;     // the new end is not laid out yet
    std::map<quillaro::UUID, AnimatedValue> chevrons_;  // degrees
    AnimatedValue receiptBounce_{1};  // the receipt symbol's scale
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    bool pinnedToBottom_ = true;
    size_t shownRows_ = rowsPerPage;          // the newest rows that have views
    std::optional<int> keepFromBottom_;       // after bringing in older rows
};

}  // namespace quillaro::app
