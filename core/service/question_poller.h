// QuestionPoller: Antigravity and Cursor can stop in their own windows to
// ask for approval or put a question, with no hook the service could hold.
// The poller reads their files every few seconds; a chat that waits there
// is marked (needsPermission or waitingReply with nothing pending), gets a
// notice and an alert, and goes back to working when the waiting ends. The
// user answers in the agent's own window. The store reports the changes.
// A chat's files are read among its reads (ChatReads), so that one on a hung
// mount holds up no other chat, nor the caller.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "core/base/clock.h"
#include "core/model/session_store.h"
#include "core/service/alert.h"
#include "core/service/chat_reads.h"
#include "core/service/cursor_log_watcher.h"
#include "core/service/turn_probe.h"

namespace quillaro {

class QuestionPoller {
public:
    // Chats quiet for longer than these are not polled.
    static constexpr double kAntigravityIdleLimit = 3600.0;
    static constexpr double kCursorIdleLimit = 21600.0;

    // `home` is the user's home folder, where the agents keep their files.
    // Reads run among `reads`, which must stop before the poller goes.
    QuestionPoller(SessionStore& store, const Clock& clock, std::filesystem::path home, ChatReads& reads,
                   std::function<void(const Alert&)> onAlert);

    // Replaces where the Cursor composers waiting for approval come from (by
    // default Cursor's renderer logs under the home folder). Set before polling.
    void setCursorWaitingChats(std::function<std::set<std::string>()> probe);

    // One poll each, a read asked for each chat that has none under way; a
    // waiting step or question is noticed only once it has been seen for
    // `minWait` seconds.
    void checkAntigravityApprovals(double minWait);
    void checkCursorQuestions(double minWait);
    // The open question of a Cursor transcript, read again only when the
    // file's modification time changed; the poller is touched inside
    // `owner` alone (ChatReads), and nothing comes of it once closed.
    std::optional<OpenQuestion> cursorQuestion(const std::string& path, CallGate& owner);
    // Forgets which chats were noticed and marked (all history was erased).
    void forgetNotices();

private:
    struct Sighting {
        int64_t mark = 0;  // the step index (Antigravity) or transcript line count (Cursor)
        Date since = 0;
    };
    struct TranscriptRead {
        Date modified = 0;
        std::optional<OpenQuestion> result;
    };
    struct Notice {
        std::string title;
        std::string detail;
        SessionStatus status;
        Alert::Kind alert;
    };

    // One chat's poll, once its files were read: the newest step (and,
    // when `describe` is called for, the step that says what waits), or the
    // open question and whether Cursor's logs say it waits.
    void pollAntigravity(const Session& chat, std::optional<NewestStep> step, Date now, double minWait,
                         CallGate& owner);
    void pollCursor(const Session& chat, std::optional<std::string> path, std::optional<OpenQuestion> question,
                    bool waitingInLogs, Date now, double minWait);
    // The chat waits no more: unmark it if the pollers had marked it.
    void endWaiting(const SessionKey& key, bool wasMarked);
    void notify(const SessionKey& key, const Notice& notice, Date now, std::optional<std::string> transcriptPath);
    // What waits at step `stepIndex`, from the transcript read with no pass.
    static Notice antigravityNotice(const Session& chat, int64_t stepIndex);

    SessionStore& store_;
    const Clock& clock_;
    std::filesystem::path home_;
    ChatReads& reads_;
    std::function<void(const Alert&)> onAlert_;
    CursorLogWatcher cursorLogs_;
    std::function<std::set<std::string>()> cursorWaitingChats_;

    std::mutex mutex_;
    std::unordered_map<SessionKey, Sighting> approvalSeen_;
    std::unordered_map<SessionKey, int64_t> approvalNotice_;
    std::set<SessionKey> waitingInApp_;
    std::unordered_map<SessionKey, Sighting> cursorSeen_;
    std::unordered_map<SessionKey, int64_t> cursorAsked_;
    std::unordered_map<std::string, TranscriptRead> cursorRead_;
};

}  // namespace quillaro
