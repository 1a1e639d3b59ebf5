// SessionDetail: one chat's page: its top bar (face, title, status, Stop,
// End, Copy, Remove, Open, Back or Close), its thread and its composer. It
// looks the chat up in the store on every change (a chat that has gone shows
// as ended), and every action leaves through the store or its owner.
// The panel shows it as the page of a chat; a session window shows it alone.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <tuple>

#include "app/base/scheduler.h"
#include "app/chat/entrances.h"
#include "app/kit/animator.h"
#include "app/store/continue_plan.h"
#include "app/store/view_types.h"

class ChatThread;
class MotionGate;
class CopyChatButton;
class ComposerView;
class QHBoxLayout;
class QLabel;

namespace quillaro::app {
class AllowConfirm;
class AppStore;
class Attachments;
class DraftStore;
class NoticeBoard;
class Thumbnails;

// The controller's actions on a chat; each ends in its own notice.
struct ChatControls {
    // True when the text reached the agent.
    std::function<bool(const UUID&, const QString&)> reply;
    // Allow goes through the second press that a risky or shortened command takes.
    std::function<void(const UUID&, bool allow)> decide;
    std::function<void(const UUID&)> stop;
    std::function<void(const UUID&)> end;
    std::function<void(const UUID&)> remove;
    std::function<void(const UUID&)> openApp;
    // Starts signing the agent's command-line tool in.
    std::function<void(Agent)> connect;
    std::function<ContinuePlan(const Session&)> plan;
    // Whether a reply to the chat is kept until the agent's tool is signed in.
    std::function<bool(const UUID&)> saved;
};

// What a chat's page works with; the pointers may be absent.
struct ChatServices {
    AppStore& store;  // read only: the chat and the quick replies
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
};
}  // namespace quillaro::app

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

private:
    quillaro::app::Session current() const;
    void rebuildBar(const quillaro::app::Session& session);

    quillaro::app::ChatServices services_;
    quillaro::UUID id_;
    bool showsBack_;
    bool standalone_;
    quillaro::app::Session last_;
    QWidget* bar_ = nullptr;
    QHBoxLayout* barRow_ = nullptr;
    ChatThread* thread_ = nullptr;
    ComposerView* composer_ = nullptr;
    QWidget* hairline_ = nullptr;
    CopyChatButton* copyChat_ = nullptr;
    MotionGate& gate_;
    Animator animator_;
    Entrances entrances_;
    bool hadStop_ = false;
    // What the bar was built from; it is rebuilt only when this changes, so a
    // drag on it is never cut short by a refresh.
    std::optional<std::tuple<QString, QString, int, int, bool, QRgb>> barKey_;
};
