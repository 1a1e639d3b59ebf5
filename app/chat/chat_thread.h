// ChatThread: the scrolling body of one chat. Its rows (messages, groups of
// tool steps, notes, questions) come from the chat's timeline, followed by
// what the chat needs now: the last action's receipt, the permission card,
// the working indicator with its stall warning, the ended notice. It keeps
// itself scrolled to the newest content and talks to nothing but its actions.
#pragma once

#include <QScrollArea>

#include <functional>
#include <optional>

#include "app/chat/chat_row.h"
#include "app/chat/continue_plan.h"
#include "app/chat/thread_rules.h"
#include "app/shell/notice_board.h"
#include "app/shell/scheduler.h"
#include "app/shell/view_types.h"

class QVBoxLayout;

namespace quillaro::app {
class Thumbnails;
}

class ChatThread : public QScrollArea {
public:
    struct Actions {
        std::function<void()> openApp;
        std::function<void()> connect;
        std::function<void()> stop;
        std::function<void(bool allow)> decide;
        // Sends a question's answer; true when it went.
        std::function<bool(const QString&)> answer;
    };
    struct Options {
        quillaro::app::Thumbnails* thumbnails = nullptr;  // pictures of attached files; none shows names
        quillaro::app::Scheduler* scheduler = nullptr;    // the GUI thread's when absent
        QString home;                                      // written "~" in folders
        bool reduceMotion = false;
    };

    // A long thread opens with its newest rows; scrolling up to the top of
    // what is built brings in this many more each time.
    static constexpr size_t rowsPerPage = 80;

    ChatThread(Actions actions, Options options, QWidget* parent = nullptr);

    // Rebuilds the thread for the chat as it is now.
    void setChat(const quillaro::app::Session& session, std::optional<quillaro::app::Notice> receipt,
                 quillaro::app::ContinuePlan plan, bool saved);
    const std::vector<quillaro::app::ChatRow>& rows() const { return rows_; }
    const quillaro::app::ThreadViewState& viewState() const { return state_; }

private:
    void rebuild();
    void showEarlierRows();
    void scrollToBottom(bool animated);
    QWidget* rowView(size_t index);
    QWidget* userBubble(const quillaro::app::ChatRow& row, const quillaro::app::ChatRow::User& user);
    QWidget* agentBubble(const quillaro::app::ChatRow& row, const quillaro::app::ChatRow::Agent& agent);
    QWidget* activity(const quillaro::app::ChatRow& row, const quillaro::app::ChatRow::Activity& group);
    QWidget* note(const quillaro::app::ChatRow::Note& note);
    QWidget* question(size_t index, const quillaro::app::ChatRow::Question& question);
    QWidget* workingIndicator(const quillaro::app::ThreadRules::Foot& foot);
    QWidget* emptyState();
    void toggle(std::set<quillaro::UUID>& set, const quillaro::UUID& id);

    Actions actions_;
    Options options_;
    quillaro::app::Session session_;
    std::optional<quillaro::app::Notice> receipt_;
    quillaro::app::ContinuePlan plan_ = quillaro::app::ContinuePlan::replyNow;
    bool saved_ = false;
    std::vector<quillaro::app::ChatRow> rows_;
    quillaro::app::ThreadViewState state_;
    std::optional<quillaro::UUID> copied_;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    bool pinnedToBottom_ = true;
    size_t shownRows_ = rowsPerPage;          // the newest rows that have views
    std::optional<int> keepFromBottom_;       // after bringing in older rows
};
