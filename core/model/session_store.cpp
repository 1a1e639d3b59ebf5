/*
 * Holds the chats as shared records in one map and applies to them what agents report and what the
 * user answers. A change never edits a stored record: rewrite() copies it, lets a callback alter
 * the copy and swaps that in, so a reader keeps a stable record without holding the lock. Agent
 * events enter at apply() and reach applyKind(); requests that wait for the user enter at
 * addPending() and normally leave at resolvePending(). Listeners hear of changes through report(),
 * once mutex_ is released, while bookkeeping such as the host, the pid or the end marks changes
 * silently.
 */
#include "core/model/session_store.h"

#include <algorithm>

#include "core/base/text.h"
#include "core/model/let_go_notice.h"

namespace quillaro {
namespace {

// Routine events this soon after an interruption are the interrupted turn's
// stragglers and are not applied.
constexpr double kInterruptionGrace = 10.0;
// A prompt that repeats a reply sent through the system this recently is that
// reply coming back from the agent.
constexpr double kReplyEchoWindow = 120.0;
// A saved working chat quiet this long comes back idle.
constexpr double kRestoreWorkingQuiet = 600.0;

// Bounded both in characters and in bytes. Code that looks for an entry by its detail has to cut
// its own text the same way first, or a long text would never match.
std::optional<std::string> cutDetail(const std::optional<std::string>& detail) {
    if (!detail) return std::nullopt;
    return std::string(graphemePrefix(*detail, SessionStore::detailLimit, SessionStore::detailByteLimit));
}

// Texts without a length in characters are bounded in bytes only.
std::string boundedText(const std::string& text) { return std::string(bytePrefix(text, SessionStore::textByteLimit)); }

// An absent text stays absent, so "nothing known" is kept apart from an empty text.
std::optional<std::string> cutText(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return boundedText(*text);
}

// The one rule for new entries: fresh id, text bounded, detail cut, the newest 200 kept.
void addEntry(Session& s, Date time, TimelineKind kind, const std::string& text, const std::optional<std::string>& detail) {
    TimelineItem entry{UUID::random(), time, kind, boundedText(text), cutDetail(detail)};
    const auto& items = s.timeline.items();
    // A timeline already over the limit is brought back too: of 250 entries, those at 51 to 249
    // are kept, which with the new one makes 200.
    if (items.size() >= SessionStore::timelineLimit) {
        // The newest 199 and the new entry: copied once, not copied and then cut.
        Timeline::Items kept(items.end() - static_cast<ptrdiff_t>(SessionStore::timelineLimit - 1), items.end());
        kept.push_back(std::move(entry));
        s.timeline = Timeline(std::move(kept));
        return;
    }
    s.timeline.push_back(std::move(entry));
}

// Only these routine kinds can trail an interrupted turn; an end of turn, an error or a prompt
// counts even within the grace period.
bool isStraggler(EventKind kind) {
    return kind == EventKind::working || kind == EventKind::toolStarted || kind == EventKind::toolFinished ||
           kind == EventKind::message;
}

// The prompt is the echo of a reply that one of the three newest entries records.
bool echoesRecentReply(const Session& s, const AgentEvent& event) {
    // Entries hold cut details, so the prompt is cut alike before it is compared.
    const auto detail = cutDetail(event.detail);
    size_t seen = 0;
    // Entries of other kinds count towards the three as well, so a reply with three newer entries
    // after it is no longer found.
    for (auto it = s.timeline.rbegin(); it != s.timeline.rend() && seen < 3; ++it, ++seen) {
        // With a reply recorded at 1000, the same text arriving at 1119 is its echo, and at 1120
        // it is a new prompt.
        if (it->kind == TimelineKind::reply && it->detail() == detail && event.receivedAt - it->time < kReplyEchoWindow)
            return true;
    }
    return false;
}

// The three marks describe one ending and go together; a count or list left behind would be read
// against a chat that has started again.
void clearEndedByYouMarks(Session& s) {
    s.endedByYouAt.reset();
    s.userMessagesAtEnd.reset();
    s.sentBeforeEnd.reset();
}

// The kind's row: status, fields and timeline entry. Returns the pending
// requests that an interruption or an end dropped.
std::vector<PendingRequest> applyKind(Session& s, const AgentEvent& e) {
    // Read before the switch, since two of the cases empty the list. While a request waits,
    // routine events leave the status alone, so the chat goes on showing that it needs the user;
    // an interruption, an error and an end set theirs regardless.
    const bool idleHands = s.pending.empty();
    const Date at = e.receivedAt;
    auto setIfNothingPending = [&](SessionStatus status) {
        if (idleHands) s.status = status;
    };
    std::vector<PendingRequest> dropped;
    switch (e.kind) {
        case EventKind::sessionStarted:
            setIfNothingPending(SessionStatus::idle);
            if (e.title) s.title = cutText(e.title);
            addEntry(s, at, TimelineKind::session, "Session started", e.detail);
            break;
        case EventKind::working:
            setIfNothingPending(SessionStatus::working);
            // An event without a title keeps the action shown so far, whereas a tool that starts
            // without one clears it, because the earlier action no longer applies.
            if (e.title) s.currentAction = cutText(e.title);
            break;
        case EventKind::toolStarted:
            setIfNothingPending(SessionStatus::working);
            s.currentAction = cutText(e.title);
            break;
        case EventKind::toolFinished:
            setIfNothingPending(SessionStatus::working);
            addEntry(s, at, timelineKind(e.toolName), e.title.value_or("Tool finished"), e.detail);
            s.currentAction.reset();
            break;
        // Nothing to set here: addPending() stores the request, derives the status and writes the
        // entry.
        case EventKind::permissionRequested:
            break;
        case EventKind::turnFinished:
            setIfNothingPending(SessionStatus::finished);
            // Set before the entry is added, as the entry takes its detail from lastMessage; a
            // turn that ends without a text thus repeats the last message known. setTurnAnswer()
            // later finds the entry by that detail.
            if (e.detail) s.lastMessage = cutText(e.detail);
            s.currentAction.reset();
            addEntry(s, at, TimelineKind::message, "Finished the turn", s.lastMessage);
            break;
        case EventKind::notification:
            // The title is the entry's text and the detail goes below it. Without a title the
            // detail moves up to be the text, and is then left out below so that it does not
            // appear twice.
            addEntry(s, at, TimelineKind::notice, e.title ? *e.title : e.detail.value_or("Notification"),
                     e.title ? e.detail : std::nullopt);
            break;
        case EventKind::message:
            setIfNothingPending(SessionStatus::working);
            if (e.detail) s.lastMessage = cutText(e.detail);
            break;
        case EventKind::compaction:
            addEntry(s, at, TimelineKind::compaction, e.title.value_or("Context compacted"), e.detail);
            break;
        case EventKind::interrupted:
            // Empties the list and hands the requests on to apply(), which passes them to the
            // listener with the change; otherwise nobody would learn that they are void.
            dropped = std::exchange(s.pending, {});
            s.status = SessionStatus::idle;
            s.currentAction.reset();
            // Starts the grace period in which apply() passes over stragglers.
            s.interruptedAt = at;
            addEntry(s, at, TimelineKind::notice, e.title.value_or("Interrupted"), e.detail);
            break;
        case EventKind::error:
            s.status = SessionStatus::error;
            s.currentAction.reset();
            if (e.detail) s.lastMessage = cutText(e.detail);
            else if (e.title) s.lastMessage = cutText(e.title);
            addEntry(s, at, TimelineKind::error, e.title.value_or("Error"), e.detail);
            break;
        case EventKind::sessionEnded:
            s.status = SessionStatus::ended;
            dropped = std::exchange(s.pending, {});
            s.endedAt = at;
            s.currentAction.reset();
            addEntry(s, at, TimelineKind::session, "Session ended", e.detail);
            break;
        case EventKind::userPrompt:
            setIfNothingPending(SessionStatus::working);
            // The last message answered an earlier prompt and is cleared even when this prompt is
            // an echo; only the timeline entry is saved from being doubled.
            s.lastMessage.reset();
            if (!echoesRecentReply(s, e)) addEntry(s, at, TimelineKind::reply, "You", e.detail);
            break;
    }
    return dropped;
}

}  // namespace

// One permission request outranks any number of replies. An empty list would give waitingReply, so
// callers make sure that something is pending first.
SessionStatus SessionStore::status(const std::vector<PendingRequest>& pending) {
    bool asksPermission = std::any_of(pending.begin(), pending.end(),
                                      [](const PendingRequest& r) { return r.kind == PendingKind::permission; });
    return asksPermission ? SessionStatus::needsPermission : SessionStatus::waitingReply;
}

// Callers no longer hold mutex_ here, so a listener may call back into the store.
void SessionStore::report(const StoreChange& change) const {
    if (onChange) onChange(change);
}

// Copies, changes and swaps without holding the lock during `change`. `change` may therefore run
// several times, each time on a new copy, and must set afresh whatever it hands out through its
// captures. With no chat and no `fresh` the result is empty; `fresh` is the starting point for a
// chat not known yet.
SessionStore::Rewritten SessionStore::rewrite(const SessionKey& key, const Session* fresh,
                                              const std::function<bool(Session&)>& change) {
    while (true) {
        SharedSession current = chat(key);
        if (!current && !fresh) return {};
        auto next = std::make_shared<Session>(current ? *current : *fresh);
        // A refusal costs only the copy: the stored record stays as it is, and is null when the
        // chat was not there either.
        if (!change(*next)) return {std::move(current), false};
        SharedSession replaced;  // freed once the lock is released
        {
            std::lock_guard lock(mutex_);
            auto found = sessions_.find(key);
            SharedSession* stored = found == sessions_.end() ? nullptr : &found->second;
            // Another change stored first (or removed the chat): start again from its result.
            if ((stored ? stored->get() : nullptr) != current.get()) continue;
            // `next` is copied into the map, not moved, because it is also what the caller gets
            // back.
            if (stored) replaced = std::exchange(*stored, next);
            else sessions_.emplace(key, next);
        }
        return {std::move(next), true};
    }
}

// Passes no fresh record, so a change to an unknown chat does nothing and creates none. Without a
// `kind` the change is stored but not reported.
void SessionStore::update(const SessionKey& key, std::optional<StoreChange::Kind> kind,
                          const std::function<bool(Session&)>& change) {
    if (rewrite(key, nullptr, change).changed && kind) report({*kind, key, {}});
}

// For fields that no listener needs to hear about. The look at the current record comes first so
// that setting the same value again, or a value for an unknown chat, does not copy a whole
// session.
template <class Member>
void SessionStore::setMember(const SessionKey& key, Member Session::*member, const Member& value) {
    if (auto current = chat(key); !current || (*current).*member == value) return;
    update(key, std::nullopt, [&](Session& s) {
        s.*member = value;
        return true;
    });
}

// Takes over saved chats without reporting them. Where a key is already in the map, or comes twice
// in the list, the later record wins.
void SessionStore::restore(std::vector<Session> sessions) {
    const Date now = clock_.now();
    std::vector<SharedSession> records;
    records.reserve(sessions.size());
    for (Session& saved : sessions) {
        auto s = std::make_shared<Session>(std::move(saved));
        // Requests and running actions do not carry over from a saved chat. A status that asked
        // for the user then has nothing behind it and turns idle.
        s->pending.clear();
        s->currentAction.reset();
        if (needsYou(s->status)) s->status = SessionStatus::idle;
        // Last active 599 seconds ago, a chat is still taken to be working; from 600 on it is
        // idle.
        if (s->status == SessionStatus::working && now - s->lastActivityAt >= kRestoreWorkingQuiet)
            s->status = SessionStatus::idle;
        records.push_back(std::move(s));
    }
    // What the restored records replace is freed once the lock is released.
    std::vector<SharedSession> replaced;
    // Declared after `replaced` and therefore destroyed before it: the lock goes first, then the
    // old records.
    std::lock_guard lock(mutex_);
    for (SharedSession& record : records) {
        // The pointer is passed as a copy, so when the key is taken `record` still holds it for
        // the exchange below.
        auto [entry, added] = sessions_.try_emplace(record->key, record);
        if (!added) replaced.push_back(std::exchange(entry->second, std::move(record)));
    }
}

// `olderThan` is in the clock's seconds. At 10000 with 3600 the cutoff is 6400: a chat last active
// at 6400 stays and one at 6399 goes. A chat with a pending request stays whatever its age, since
// someone may still answer it.
void SessionStore::prune(double olderThan) {
    std::vector<SharedSession> removed;  // freed once the lock is released
    {
        std::lock_guard lock(mutex_);
        const Date cutoff = clock_.now() - olderThan;
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            if (it->second->lastActivityAt < cutoff && it->second->pending.empty()) {
                removed.push_back(std::move(it->second));
                it = sessions_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Only chats without requests were removed, so there are none to pass on.
    for (const SharedSession& chat : removed) report({StoreChange::Kind::removed, chat->key, {}});
}

// The lock covers just the copying of pointers; filtering and sorting work on records that no
// longer change, and `keep` may itself call the store. An empty `keep` takes all chats.
std::vector<SharedSession> SessionStore::chats(const std::function<bool(const Session&)>& keep) const {
    std::vector<SharedSession> all;
    {
        std::lock_guard lock(mutex_);
        all.reserve(sessions_.size());
        for (const auto& entry : sessions_) all.push_back(entry.second);
    }
    if (keep) std::erase_if(all, [&](const SharedSession& chat) { return !keep(*chat); });
    // Latest activity first; the stable sort leaves chats with equal times in the order the map
    // gave them.
    std::stable_sort(all.begin(), all.end(), [](const SharedSession& a, const SharedSession& b) {
        return a->lastActivityAt > b->lastActivityAt;
    });
    return all;
}

// The record returned is the chat as of this moment: later changes go into a new record and do not
// show in it. Null for an unknown key.
SharedSession SessionStore::chat(const SessionKey& key) const {
    std::lock_guard lock(mutex_);
    auto found = sessions_.find(key);
    return found == sessions_.end() ? nullptr : found->second;
}

// Copies whole sessions, timelines included, after the lock is released; chats() is cheaper where
// shared records will do.
std::vector<Session> SessionStore::snapshot() const {
    const std::vector<SharedSession> shared = chats();
    std::vector<Session> all;
    all.reserve(shared.size());
    for (const SharedSession& chat : shared) all.push_back(*chat);
    return all;
}

std::optional<Session> SessionStore::session(const SessionKey& key) const {
    if (SharedSession found = chat(key)) return *found;
    return std::nullopt;
}

SharedSession SessionStore::apply(const AgentEvent& e) {
    const SessionKey key{e.agent, e.sessionId};
    // Used only when the chat is unknown, so that an agent whose start was missed still gets a
    // chat with its first event.
    Session fresh;
    fresh.key = key;
    fresh.projectPath = e.projectPath;
    fresh.status = SessionStatus::idle;
    fresh.startedAt = fresh.lastActivityAt = e.receivedAt;
    std::vector<PendingRequest> dropped;
    Rewritten applied = rewrite(key, &fresh, [&](Session& s) {
        // An earlier round may have filled this from a record that was replaced meanwhile.
        dropped.clear();
        // A chat the user ended here wakes only when the user starts it again.
        if (s.endedByYouAt) {
            // Late events from the ended agent change nothing, not even the time of last activity,
            // and are not reported.
            if (e.kind != EventKind::sessionStarted && e.kind != EventKind::userPrompt) return false;
            clearEndedByYouMarks(s);
        }

        // Details an event lacks keep their known values. These lines come before the straggler
        // check, so a straggler still counts as activity though it alters neither status nor
        // timeline.
        if (e.projectPath) s.projectPath = e.projectPath;
        if (e.transcriptPath) s.transcriptPath = e.transcriptPath;
        if (e.model) s.model = e.model;
        s.lastActivityAt = e.receivedAt;

        // After an interruption at 1000, a tool that finishes at 1006 is passed over and one at
        // 1010 is applied. A pending request shows that the agent has moved on, so routine events
        // then count at once.
        const bool straggler = s.interruptedAt && e.receivedAt - *s.interruptedAt < kInterruptionGrace &&
                               s.pending.empty() && isStraggler(e.kind);
        if (!straggler) {
            // A new or finished turn closes the grace period early: with a prompt at 1003, work
            // reported at 1004 already belongs to the new turn.
            if (e.kind == EventKind::sessionStarted || e.kind == EventKind::turnFinished ||
                e.kind == EventKind::userPrompt)
                s.interruptedAt.reset();
            // Any other event shows that an ended chat is alive again. This has to precede
            // applyKind(), since a notification, for one, sets no status and would leave the chat
            // ended.
            if (e.kind != EventKind::sessionEnded && s.status == SessionStatus::ended) {
                s.status = SessionStatus::working;
                s.endedAt.reset();
            }
            dropped = applyKind(s, e);
        }
        return true;
    });
    if (applied.changed) report({StoreChange::Kind::session, key, std::move(dropped)});
    return applied.record;
}

void SessionStore::setTitle(const std::string& title, const SessionKey& key) {
    update(key, StoreChange::Kind::session, [&](Session& s) {
        // Bounded before the comparison, or an overlong title would differ from its stored form
        // each time and be reported again.
        std::string bounded = boundedText(title);
        if (s.title == bounded) return false;
        s.title = std::move(bounded);
        return true;
    });
}

void SessionStore::setTranscriptStep(const SessionKey& key, int64_t step) {
    // Steps only move forward: from 7, a step of 5 or 7 is ignored and 8 is stored. A first step
    // must not be negative.
    auto movesOn = [step](const Session& s) { return s.transcriptStep ? step > *s.transcriptStep : step >= 0; };
    if (auto current = chat(key); !current || !movesOn(*current)) return;
    update(key, std::nullopt, [&](Session& s) {
        // Asked again on the copy, as another thread may have stored a later step since the look
        // above.
        if (!movesOn(s)) return false;
        s.transcriptStep = step;
        return true;
    });
}

// For a wait that takes place in the agent's own app. Requests pending here take precedence and
// refuse the change. An absent `status` ends the wait: a chat that needed the user goes back to
// working, any other keeps its status.
void SessionStore::setWaitingInApp(const SessionKey& key, std::optional<SessionStatus> status) {
    update(key, StoreChange::Kind::session, [&](Session& s) {
        if (!s.pending.empty()) return false;
        if (status) s.status = *status;
        else if (needsYou(s.status)) s.status = SessionStatus::working;
        return true;
    });
}

void SessionStore::setMessagesAtEnd(const SessionKey& key, int64_t count) {
    setMember(key, &Session::userMessagesAtEnd, std::optional<int64_t>(count));
}

// Puts the turn's full answer wherever `shown` stood for it: the last message, the timeline entry
// and a reply request. `finishedAt` keeps an equal text of an earlier turn from being overwritten.
void SessionStore::setTurnAnswer(const SessionKey& key, Date finishedAt, const std::optional<std::string>& shown,
                                 const std::string& answer) {
    update(key, StoreChange::Kind::session, [&](Session& s) {
        s.lastMessage = boundedText(answer);
        // The timeline is copied only when an entry changes.
        for (size_t i = 0; i < s.timeline.size(); ++i) {
            // Taken anew in each round and not used after edit(), which may copy the entries and
            // leave the reference behind.
            const TimelineItem& item = s.timeline[i];
            if (item.kind == TimelineKind::message && item.time >= finishedAt && item.detail() == cutDetail(shown))
                s.timeline.edit()[i].setDetail(cutDetail(answer));
        }
        // Requests are compared with `shown` uncut, unlike the entries above.
        for (PendingRequest& request : s.pending)
            if (request.kind == PendingKind::reply && request.createdAt >= finishedAt && request.detail == shown)
                request.detail = answer;
        return true;
    });
}

// Sets only the marks and leaves the status alone; from then on apply() refuses events until a
// session start or a prompt clears them.
void SessionStore::markEndedByYou(const SessionKey& key, Date date, std::optional<int64_t> userMessages,
                                  std::optional<std::vector<std::string>> sent) {
    update(key, std::nullopt, [&](Session& s) {
        s.endedByYouAt = date;
        s.userMessagesAtEnd = userMessages;
        // Copied rather than moved, because the callback may have to run again.
        s.sentBeforeEnd = sent;
        return true;
    });
}

void SessionStore::clearEndedByYou(const SessionKey& key) {
    update(key, std::nullopt, [](Session& s) {
        clearEndedByYouMarks(s);
        return true;
    });
}

void SessionStore::setHost(const std::string& hostApp, const SessionKey& key) {
    setMember(key, &Session::hostApp, std::optional<std::string>(hostApp));
}

void SessionStore::setAgentPid(int32_t pid, const SessionKey& key) {
    setMember(key, &Session::agentPid, std::optional<int32_t>(pid));
}

// Works under the lock without rewrite(). A change under way at that moment finds its record gone
// and starts over: update() then gives up, while apply() creates the chat anew. The removal is
// reported even for an unknown chat, with no requests.
void SessionStore::remove(const SessionKey& key) {
    SharedSession gone;
    {
        std::lock_guard lock(mutex_);
        auto found = sessions_.find(key);
        if (found != sessions_.end()) {
            gone = std::move(found->second);
            sessions_.erase(found);
        }
    }
    report({StoreChange::Kind::removed, key, gone ? gone->pending : std::vector<PendingRequest>{}});
}

// For an unknown chat the request is neither stored nor reported.
void SessionStore::addPending(const PendingRequest& request, const SessionKey& key) {
    update(key, StoreChange::Kind::pending, [&](Session& s) {
        s.pending.push_back(request);
        // Derived from the whole list: a reply request added while a permission waits leaves the
        // chat at needsPermission.
        s.status = status(s.pending);
        if (request.kind == PendingKind::permission)
            addEntry(s, clock_.now(), TimelineKind::permission, "Asked: " + request.title, request.detail);
        else
            addEntry(s, clock_.now(), TimelineKind::message, "Waiting for your reply", request.detail);
        return true;
    });
}

// Takes the request out, records the outcome in the timeline and sets the status that follows from
// it. An unknown id changes nothing, so only the first of two answers to a request counts.
void SessionStore::resolvePending(const UUID& id, const SessionKey& key, const Outcome& outcome) {
    update(key, StoreChange::Kind::pending, [&](Session& s) {
        auto found = std::find_if(s.pending.begin(), s.pending.end(), [&](const PendingRequest& r) { return r.id == id; });
        if (found == s.pending.end()) return false;
        // Copied because erase() destroys the original, whose title and kind are needed below.
        const PendingRequest request = *found;
        s.pending.erase(found);
        const Date now = clock_.now();
        s.lastActivityAt = now;
        const std::string agent(displayName(s.agent()));
        auto receipt = [&](TimelineKind kind, std::string text, const std::optional<std::string>& detail,
                           std::optional<SessionStatus> status) {
            addEntry(s, now, kind, std::move(text), detail);
            if (status) s.status = *status;
        };
        // Each outcome has its branch, and the final one takes the reply: it reads `how.text`, so
        // a new outcome that has no text and no branch does not compile.
        std::visit(
            [&](const auto& how) {
                using How = std::decay_t<decltype(how)>;
                if constexpr (std::is_same_v<How, Outcome::Allowed>) {
                    receipt(TimelineKind::permission, "You allowed: " + request.title, std::nullopt, SessionStatus::working);
                } else if constexpr (std::is_same_v<How, Outcome::Denied>) {
                    // A refusal does not end the turn: the agent goes on with the answer, hence
                    // working as after a permission.
                    receipt(TimelineKind::permission, "You denied: " + request.title, std::nullopt, SessionStatus::working);
                } else if constexpr (std::is_same_v<How, Outcome::LetStop>) {
                    receipt(TimelineKind::notice, "You let it stop", std::nullopt, SessionStatus::finished);
                } else if constexpr (std::is_same_v<How, Outcome::TimedOut>) {
                    // The agent asks in its own prompt now: nothing waits
                    // in Quillaro, so the chat no longer needs the user here.
                    if (request.kind == PendingKind::permission) {
                        receipt(TimelineKind::notice, "No answer in Quillaro \u2014 asking in " + agent, request.title,
                                SessionStatus::idle);
                        s.currentAction.reset();
                    } else
                        receipt(TimelineKind::notice, "No reply \u2014 it stopped", std::nullopt, SessionStatus::finished);
                } else if constexpr (std::is_same_v<How, Outcome::Withdrawn>) {
                    receipt(TimelineKind::notice, "Answered in " + agent, request.title, SessionStatus::working);
                } else if constexpr (std::is_same_v<How, Outcome::Abandoned>) {
                    // The agent dropped its own hook (its dialog answered or
                    // dismissed, its time-out): it waits for the user there.
                    if (request.kind == PendingKind::permission) {
                        receipt(TimelineKind::notice, agent + " stopped waiting for an answer", request.title,
                                SessionStatus::idle);
                        s.currentAction.reset();
                    } else
                        receipt(TimelineKind::notice, agent + " stopped waiting for a reply", std::nullopt,
                                SessionStatus::finished);
                } else if constexpr (std::is_same_v<How, Outcome::LetGo>) {
                    // Without an answer here, a chat that asked permission turns idle and one that
                    // waited for a reply counts as finished.
                    receipt(TimelineKind::notice, letGoNotice(agent), request.title,
                            request.kind == PendingKind::permission ? SessionStatus::idle : SessionStatus::finished);
                } else {
                    // echoesRecentReply() looks for this entry when the agent sends the same text
                    // back as a prompt.
                    receipt(TimelineKind::reply, "You replied", how.text, SessionStatus::working);
                    s.lastMessage.reset();
                }
            },
            outcome.value);
        // Comes last to override the status set above: with two permissions pending and one
        // allowed, the chat goes to working and straight back to needsPermission.
        if (!s.pending.empty()) s.status = status(s.pending);
        return true;
    });
}

// For a reply that answers no stored request. Its entry is of the reply kind, so the agent's echo
// of the text is recognised here too.
void SessionStore::logReply(const SessionKey& key, const std::string& text) {
    update(key, StoreChange::Kind::session, [&](Session& s) {
        s.status = SessionStatus::working;
        s.lastMessage.reset();
        s.lastActivityAt = clock_.now();
        addEntry(s, clock_.now(), TimelineKind::reply, "You replied", text);
        return true;
    });
}

}  // namespace quillaro
