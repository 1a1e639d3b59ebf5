// NoticeBoard: the one-line notice (receipt) that the popup and panel show
// after the user acts on a chat. A notice carries its tone, so a success is
// never shown as a warning because of its wording, and a sequence number, so
// a notice flashed again is not cleared early by the earlier one's timer.
// GUI thread only.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

#include "app/base/scheduler.h"
#include "app/store/view_types.h"
#include "core/service/chat_actions.h"

namespace quillaro::app {

enum class NoticeTone { good, bad };

struct Notice {
    QString text;
    NoticeTone tone = NoticeTone::good;
    std::optional<UUID> chat;  // the chat it is about, if any
    uint64_t sequence = 0;     // set by the board

    bool operator==(const Notice&) const = default;
};

class NoticeBoard : public QObject {
    Q_OBJECT
public:
    static constexpr double shownFor = 2.2;

    explicit NoticeBoard(Scheduler& scheduler, QObject* parent = nullptr);
    ~NoticeBoard() override;

    // Shows the notice in place of any other and clears it shownFor seconds
    // later unless a newer one has replaced it.
    void flash(Notice notice);
    void clear();
    const std::optional<Notice>& current() const { return current_; }
    // The current notice's text when it is about this chat.
    std::optional<QString> receipt(const UUID& chat) const;

signals:
    void changed();

private:
    Scheduler& scheduler_;
    std::optional<Notice> current_;
    uint64_t lastSequence_ = 0;
    Scheduler::Handle clearing_ = 0;
};

// The notices of the user's actions on a chat of `agent`.
namespace ActionNotices {

// "Allowed · …" or "Denied · …" only when a waiting request was answered;
// otherwise that the request had already closed.
Notice decided(Agent agent, bool allow, bool resolved, std::optional<UUID> chat = std::nullopt);
Notice stopped(Agent agent, StopResult result, std::optional<UUID> chat = std::nullopt);
Notice ended(Agent agent, EndResult result, std::optional<UUID> chat = std::nullopt);

}  // namespace ActionNotices

}  // namespace quillaro::app
