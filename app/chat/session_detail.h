// SessionDetail: one chat's page: its top bar (face, title, status, Stop,
// End, Copy, Remove, Open, Back or Close), its thread and its composer. It
// looks the chat up in the store on every change (a chat that has gone shows
// as ended), and every action leaves through the store or its owner.
// The panel shows it as the page of a chat; a session window shows it alone.
#pragma once

#include <QWidget>

#include <functional>

#include "app/chat/continue_plan.h"
#include "app/shell/scheduler.h"
#include "app/shell/view_types.h"

class ChatThread;
class ComposerView;
class QHBoxLayout;
class QLabel;

namespace quillaro::app {
class AppStore;
class Attachments;
class DraftStore;
class NoticeBoard;
class Thumbnails;

// What a chat's page works with; all but the store and the drafts may be absent.
struct ChatServices {
    AppStore& store;
    DraftStore& drafts;
    NoticeBoard* notices = nullptr;
    Attachments* attachments = nullptr;
    Thumbnails* thumbnails = nullptr;
    Scheduler* scheduler = nullptr;
    // Brings the chat's agent application forward.
    std::function<void(const Session&)> openApp;
    // Starts signing the agent's command-line tool in.
    std::function<void(Agent)> connect;
    QString home;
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
    quillaro::app::ContinuePlan planFor(const quillaro::app::Session& session) const;
    void rebuildBar(const quillaro::app::Session& session);
    bool reply(const QString& message);
    void flash(const QString& text, bool bad);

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
};
