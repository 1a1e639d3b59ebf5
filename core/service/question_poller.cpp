/*
 * Finds chats that wait for the user inside Antigravity or Cursor, and tells the store and the
 * alert callback once the wait has lasted minWait seconds. Each check picks its candidate chats
 * and hands reads_ one task per chat, which reads the agent's records, then compares them with
 * what earlier checks saw. Those sightings live in maps guarded by mutex_, and a task touches them
 * only with a pass from its CallGate. Slow reads and calls into the store are made with mutex_
 * released.
 */
#include "core/service/question_poller.h"

#include <limits>

#include "core/base/text.h"
#include "core/hook/question_describer.h"
#include "core/records/antigravity_steps.h"
#include "core/records/file_slice.h"
#include "core/service/service_event.h"

namespace quillaro {
namespace {

constexpr std::string_view kAntigravityApprovalTitle = "Antigravity is waiting for your OK";
constexpr std::string_view kAntigravityApprovalDetail = "It is waiting for your approval.";
constexpr std::string_view kAntigravityQuestionTitle = "Antigravity is asking you a question";
constexpr std::string_view kCursorQuestionTitle = "Cursor is asking you a question";
constexpr std::string_view kCursorApprovalTitle = "Cursor is waiting for your OK";
constexpr std::string_view kCursorApprovalDetail = "Cursor is asking you something in its window.";

// The chats the pollers may touch: alive, not ended here, nothing held, and
// active within `idleLimit` seconds.
std::vector<SharedSession> candidates(const SessionStore& store, AgentKind agent, Date now, double idleLimit) {
    // A chat with held requests is left out, as its question already waits here. The limit is
    // exclusive: a chat quiet for exactly idleLimit seconds is no candidate.
    return store.chats([&](const Session& chat) {
        return chat.agent() == agent && chat.status != SessionStatus::ended && !chat.endedByYouAt &&
               chat.pending.empty() && now - chat.lastActivityAt < idleLimit;
    });
}

}  // namespace

// cursorLogs_ is built from home_ and not from home, which has been moved from by then. The
// default probe captures this, so the poller must stay at its address.
QuestionPoller::QuestionPoller(SessionStore& store, const Clock& clock, std::filesystem::path home, ChatReads& reads,
                               std::function<void(const Alert&)> onAlert)
    : store_(store),
      clock_(clock),
      home_(std::move(home)),
      reads_(reads),
      onAlert_(std::move(onAlert)),
      cursorLogs_(home_),
      cursorWaitingChats_([this] { return cursorLogs_.waitingChats(); }) {}

void QuestionPoller::setCursorWaitingChats(std::function<std::set<std::string>()> probe) {
    cursorWaitingChats_ = std::move(probe);
}

// Lets an Antigravity step that still waits be announced again at the next check. Its first
// sighting in approvalSeen_ stays, so the wait does not start over.
void QuestionPoller::forgetNotices() {
    std::lock_guard lock(mutex_);
    approvalNotice_.clear();
    waitingInApp_.clear();
}

// Clears the store's mark only when the caller had removed the key from waitingInApp_. Called
// after mutex_ is released.
void QuestionPoller::endWaiting(const SessionKey& key, bool wasMarked) {
    if (wasMarked) store_.setWaitingInApp(key, std::nullopt);
}

void QuestionPoller::checkAntigravityApprovals(double minWait) {
    const Date now = clock_.now();
    for (const SharedSession& chat : candidates(store_, AgentKind::antigravity, now, kAntigravityIdleLimit))
        reads_.asyncUnlessBusy(chat->key, [this, chat, home = home_, now, minWait](CallGate& owner) {
            pollAntigravity(*chat, TurnProbe::antigravityNewestStep(chat->key.id, home), now, minWait, owner);
        });
}

// A step must be seen waiting in two checks at least minWait seconds apart. With minWait 3, step
// 12 first seen at 100 is passed over at 102 and announced at 104; a step 13 seen at 106 starts a
// new wait. Even with minWait 0 the first sighting only records.
void QuestionPoller::pollAntigravity(const Session& chat, std::optional<NewestStep> step, Date now, double minWait,
                                     CallGate& owner) {
    const SessionKey& key = chat.key;
    {
        auto pass = owner.enter();
        if (!pass) return;
        std::unique_lock lock(mutex_);
        if (!step || !step->waiting) {
            approvalSeen_.erase(key);
            bool wasMarked = waitingInApp_.erase(key) > 0;
            lock.unlock();
            endWaiting(key, wasMarked);
            return;
        }
        auto seen = approvalSeen_.find(key);
        if (seen == approvalSeen_.end() || seen->second.mark != step->index) {
            approvalSeen_[key] = {step->index, now};
            return;
        }
        if (now - seen->second.since < minWait) return;
        if (auto noticed = approvalNotice_.find(key); noticed != approvalNotice_.end() && noticed->second == step->index)
            return;
        // Noted before the transcript is read, so that a later check which finds the same step
        // does not announce it twice.
        approvalNotice_[key] = step->index;
        waitingInApp_.insert(key);
    }
    const Notice notice = antigravityNotice(chat, step->index);
    // The first pass ended with its block, so a new one is needed before the store is changed.
    if (auto pass = owner.enter()) notify(key, notice, now, std::nullopt);
}

QuestionPoller::Notice QuestionPoller::antigravityNotice(const Session& chat, int64_t stepIndex) {
    // The waiting step itself is not in the transcript yet: the step before
    // it with a tool call says what waits.
    std::optional<AntigravityStep> described;
    if (chat.transcriptPath) {
        auto steps = AntigravityTranscript::steps(*chat.transcriptPath, std::nullopt);
        // Searched from the newest step back: with step 8 waiting, a step 7 without a tool title
        // is passed over and step 5 with one is taken.
        for (auto step = steps.rbegin(); step != steps.rend(); ++step)
            if (step->index < stepIndex && step->toolTitle) {
                described = *step;
                break;
            }
    }
    // A question put by a tool in permissionNames() asks for approval, so it falls through to the
    // permission notice. One with no tool name counts as a plain question.
    if (described && described->question &&
        (!described->toolName || !QuestionDescriber::permissionNames().contains(asciiLowercased(*described->toolName))))
        return {std::string(kAntigravityQuestionTitle), described->question->recordText(), SessionStatus::waitingReply,
                Alert::Kind::waitingReply};
    // A described step has a toolTitle, as the search above takes no other, so reading it here
    // needs no check.
    std::string detail = described && described->question ? described->question->text
                         : described                      ? *described->toolTitle
                                                          : std::string(kAntigravityApprovalDetail);
    return {std::string(kAntigravityApprovalTitle), std::move(detail), SessionStatus::needsPermission,
            Alert::Kind::needsPermission};
}

void QuestionPoller::checkCursorQuestions(double minWait) {
    const Date now = clock_.now();
    const std::vector<SharedSession> chats = candidates(store_, AgentKind::cursor, now, kCursorIdleLimit);
    if (chats.empty()) return;  // the logs are not read for nobody
    // Read once here and shared by all chats of this check, instead of once per chat.
    const std::set<std::string> waiting = cursorWaitingChats_();
    for (const SharedSession& chat : chats)
        reads_.asyncUnlessBusy(chat->key, [this, chat, home = home_, inLogs = waiting.contains(chat->key.id), now,
                                           minWait](CallGate& owner) {
            std::optional<std::string> path = chat->transcriptPath;
            if (!path) path = TurnProbe::cursorTranscript(chat->key.id, home);
            // cursorQuestion() takes and releases its own passes, so none is held here until it
            // returns. Without a transcript, the logs alone decide.
            std::optional<OpenQuestion> question = path ? cursorQuestion(*path, owner) : std::nullopt;
            if (auto pass = owner.enter()) pollCursor(*chat, std::move(path), std::move(question), inLogs, now, minWait);
        });
}

// The caller holds the gate's pass. One notice is sent for a whole spell of waiting, and the spell
// ends only when both the transcript and the logs show nothing. With minWait 5, a question first
// seen at 100 and replaced by another at 103 is announced at 105. With minWait 0 the first
// sighting is enough.
void QuestionPoller::pollCursor(const Session& chat, std::optional<std::string> path,
                                std::optional<OpenQuestion> question, bool waitingInLogs, Date now, double minWait) {
    const SessionKey& key = chat.key;
    {
        std::unique_lock lock(mutex_);
        if (!question && !waitingInLogs) {
            cursorSeen_.erase(key);
            cursorAsked_.erase(key);
            bool wasMarked = waitingInApp_.erase(key) > 0;
            lock.unlock();
            endWaiting(key, wasMarked);
            return;
        }
        // -1 stands for a wait known from the logs alone, without a question in the transcript.
        const int64_t lines = question ? question->lines : -1;
        // The first sighting stands: a later question does not restart the wait.
        auto seen = cursorSeen_.try_emplace(key, Sighting{lines, now}).first;
        if (now - seen->second.since < minWait) return;
        if (cursorAsked_.contains(key)) return;
        cursorAsked_[key] = lines;
        waitingInApp_.insert(key);
    }
    Notice notice = question ? Notice{std::string(kCursorQuestionTitle), question->question.recordText(),
                                      SessionStatus::waitingReply, Alert::Kind::waitingReply}
                             : Notice{std::string(kCursorApprovalTitle), std::string(kCursorApprovalDetail),
                                      SessionStatus::needsPermission, Alert::Kind::needsPermission};
    notify(key, notice, now, std::move(path));
}

std::optional<OpenQuestion> QuestionPoller::cursorQuestion(const std::string& path, CallGate& owner) {
    // Taken before the file is read: if the file changes meanwhile, the kept time is already old
    // and the next check reads again. A missing time becomes the lowest value, so it can still be
    // compared.
    const Date modified = modificationTime(path).value_or(std::numeric_limits<Date>::lowest());
    {
        auto pass = owner.enter();
        if (!pass) return std::nullopt;
        std::lock_guard lock(mutex_);
        // A kept result without a question counts too, so an unchanged file is not read again just
        // to find nothing.
        if (auto read = cursorRead_.find(path); read != cursorRead_.end() && read->second.modified == modified)
            return read->second.result;
    }
    auto result = TurnProbe::cursorPendingQuestion(path);
    auto pass = owner.enter();
    if (!pass) return std::nullopt;
    std::lock_guard lock(mutex_);
    cursorRead_[path] = {modified, result};
    return result;
}

// A notice equal to the last timeline entry is not added again, but the waiting mark and the alert
// still follow. The chat is looked up anew, as the task's copy may be older than the store's.
void QuestionPoller::notify(const SessionKey& key, const Notice& notice, Date now,
                            std::optional<std::string> transcriptPath) {
    auto chat = store_.chat(key);
    const bool repeated = chat && !chat->timeline.empty() && chat->timeline.back().kind == TimelineKind::notice &&
                          chat->timeline.back().text() == notice.title && chat->timeline.back().detail() == notice.detail;
    if (!repeated) {
        AgentEvent event = serviceEvent(key, EventKind::notification, now, notice.title, notice.detail);
        event.transcriptPath = std::move(transcriptPath);
        store_.apply(event);
    }
    store_.setWaitingInApp(key, notice.status);
    // An empty std::function throws when called, so the callback is tested first.
    if (store_.chat(key) && onAlert_) onAlert_(Alert{notice.alert, key, notice.title, notice.detail});
}

}  // namespace quillaro
