// SessionDetail: one chat's page: its top bar (face, title, status, the
// project, agent and age, the agent's usage, the actions Stop, End, Copy,
// Remove and Open, Back or Close), its thread and its composer. It looks the
// chat up in the store on every change and every action leaves through the
// store or its owner. A chat that has left the live list for the history
// shows its record read-only; one neither list holds shows "Session ended".
// The panel shows it as the page of a chat; a session window shows it alone.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "app/base/scheduler.h"
#include "app/chat/entrances.h"
#include "app/kit/animator.h"
#include "app/platform/clipboard.h"
#include "app/store/continue_plan.h"
#include "app/store/view_types.h"

namespace quillaro::app {
class ChatThread;
class MotionGate;
class ConfirmPill;
class CopyChatButton;
class ComposerView;
class EmptyState;
class FittedLabel;
class IconButton;
class Mascot;
class StatusLabel;
class AllowConfirm;
class AppStore;
class Attachments;
class DraftStore;
class NoticeBoard;
class Thumbnails;
class UsageMeter;

// The controller's actions on a chat; each ends in its own notice.
struct ChatControls {
    // True when the text reached the agent.
    std::function<bool(const UUID&, const QString&)> reply;
    // Allow goes through the second press that a risky or shortened command takes.
    std::function<void(const UUID&, bool allow)> decide;
    std::function<void(const UUID&)> stop;
    std::function<void(const UUID&)> end;
    // Takes the chat away and leaves its page or closes its window.
    std::function<void(const UUID&)> remove;
    std::function<void(const UUID&)> openApp;
    // Starts signing the agent's command-line tool in.
    std::function<void(Agent)> connect;
    std::function<ContinuePlan(const Session&)> plan;
    // Whether a reply to the chat is kept until the agent's tool is signed in.
    std::function<bool(const UUID&)> saved;
    // A click on an attached file: shown large, or opened.
    std::function<void(const QString&)> showFile;
};

// What a chat's page works with; the pointers may be absent.
struct ChatServices {
    AppStore& store;  // read only: the chat, the usage and the quick replies
    DraftStore& drafts;
    ChatControls controls;
    NoticeBoard* notices = nullptr;  // the receipts
    Attachments* attachments = nullptr;
    Thumbnails* thumbnails = nullptr;
    Scheduler* scheduler = nullptr;
    QString home;  // written "~" in folders
    MotionGate* gate = nullptr;              // reduce motion; the shared gate when absent
    const Clock* clock = nullptr;            // the animations' clock; monotonic when absent
    const AllowConfirm* confirm = nullptr;   // whether Allow waits for its second press
    // Runs a dialog of the page (the file picker) keeping the card it is in
    // open until the dialog closes; the dialog alone when absent.
    std::function<void(const std::function<void()>&)> whileDialog = nullptr;
    Clipboard* clipboard = nullptr;  // pastes; the field reads the clipboard through Qt when absent
};

class SessionDetail : public QWidget {
public:
    SessionDetail(quillaro::app::ChatServices services, const quillaro::UUID& id, bool showsBack, bool standalone,
                  QWidget* parent = nullptr);
    ~SessionDetail() override;

    std::function<void()> onBack;
    std::function<void()> onClose;

    const quillaro::UUID& chatId() const { return id_; }
    ChatThread* thread() const { return thread_; }
    ComposerView* composer() const { return composer_; }
    // Reads the chat again and redraws the page.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Where the chat is: live, kept in the history, or in neither list.
    enum class Found { live, past, gone };
    struct Record {
        Found found = Found::gone;
        quillaro::app::Session session;
    };
    Record record() const;
    void buildBar(const quillaro::app::Session& session);
    // Shows the chat as `record` finds it (refresh() reads it anew).
    void showRecord(const Record& record);
    void updateBar(const Record& record);
    void updateUsage(const Record& record);

    quillaro::app::ChatServices services_;
    quillaro::UUID id_;
    bool showsBack_;
    bool standalone_;
    QWidget* bar_ = nullptr;
    IconButton* back_ = nullptr;
    QWidget* header_ = nullptr;
    Mascot* face_ = nullptr;
    FittedLabel* title_ = nullptr;
    StatusLabel* status_ = nullptr;
    FittedLabel* line_ = nullptr;
    quillaro::app::UsageMeter* meter_ = nullptr;
    QWidget* actions_ = nullptr;
    ConfirmPill* stop_ = nullptr;
    ConfirmPill* end_ = nullptr;
    CopyChatButton* copyChat_ = nullptr;
    ConfirmPill* remove_ = nullptr;
    IconButton* open_ = nullptr;
    IconButton* close_ = nullptr;
    ChatThread* thread_ = nullptr;
    ComposerView* composer_ = nullptr;
    QWidget* hairline_ = nullptr;
    EmptyState* gone_ = nullptr;
    MotionGate& gate_;
    Animator animator_;
    Entrances entrances_;
    std::optional<bool> hadStop_;  // none before the first look at the chat
};

}  // namespace quillaro::app
