/*
 * Fills in what a chat's record lacks and judges whether its user has written since its end. A
 * call to note() stores the host and process it is given, then starts a process search for a
 * missing host and a transcript read for a missing title; both put their results in the store
 * later. The write check goes from dueForWriteCheck() through userMessages() to writtenSinceEnd().
 * One mutex guards the maps that keep these look-ups from repeating.
 */
#include "core/service/chat_notes.h"

#include <algorithm>

#include "core/records/title_resolver.h"
#include "core/service/process_probe.h"
#include "core/service/turn_probe.h"

namespace quillaro {
namespace {

constexpr double kTitleRetryInterval = 60;
constexpr double kWriteCheckInterval = 1.5;
constexpr int kHostSearchSteps = 10;
constexpr size_t kRememberedAgents = 256;

}  // namespace

void ChatNotes::note(const SessionKey& key, const std::optional<std::string>& host, std::optional<int32_t> agentPid) {
    if (host) store_.setHost(*host, key);
    if (agentPid) {
        store_.setAgentPid(*agentPid, key);
        auto chat = store_.chat(key);
        if (!chat || !chat->hostApp) findHost(key, *agentPid);
    }
    auto chat = store_.chat(key);
    if (!chat || chat->title || !chat->transcriptPath) return;
    {
        std::lock_guard lock(lock_);
        Date now = clock_.now();
        auto tried = titleTried_.find(key);
        if (tried != titleTried_.end() && now < tried->second + kTitleRetryInterval) return;
        // Set before the read, so a try that finds no title also counts: after one at 100, calls
        // before 160 return above.
        titleTried_[key] = now;
    }
    reads_.async(key, [this, key, path = *chat->transcriptPath](CallGate& owner) {
        auto title = TitleResolver::title(key.agent, path);
        if (auto pass = owner.enter(); pass && title) store_.setTitle(*title, key);
    });
}

void ChatNotes::findHost(const SessionKey& key, pid_t agentPid) {
    auto started = ProcessProbe::startTime(agentPid);
    if (!started) return;  // gone: nothing above it to find
    // Process ids are reused, so the start time tells a new process from an ended one.
    const std::pair process{agentPid, *started};
    {
        std::lock_guard lock(lock_);
        if (auto known = hostOfAgent_.find(process); known != hostOfAgent_.end()) {
            if (known->second) store_.setHost(*known->second, key);
            return;
        }
        // Agents that ended leave their entries behind: forgotten in one go now and then.
        if (hostOfAgent_.size() >= kRememberedAgents) hostOfAgent_.clear();
        // Marks the search as begun, so calls arriving meanwhile return above; a search that finds
        // nothing leaves this mark and is not repeated.
        hostOfAgent_[process] = std::nullopt;
    }
    workQueue_.async([this, key, process] {
        auto found = ProcessProbe::hostBundleId(process.first, kHostSearchSteps);
        if (!found) return;
        {
            std::lock_guard lock(lock_);
            // Looked up by key again, as the map may have been cleared during the search.
            hostOfAgent_[process] = found;
        }
        store_.setHost(*found, key);
    });
}

bool ChatNotes::dueForWriteCheck(const Session& chat) {
    if (!chat.userMessagesAtEnd || !chat.transcriptPath) return false;
    // The transcript is read at most once per chat in that interval.
    std::lock_guard lock(lock_);
    Date now = clock_.now();
    auto checked = lastWriteCheck_.find(chat.key);
    if (checked != lastWriteCheck_.end() && now < checked->second + kWriteCheckInterval) return false;
    lastWriteCheck_[chat.key] = now;
    return true;
}

std::optional<std::vector<std::string>> ChatNotes::userMessages(const Session& chat) {
    if (!chat.transcriptPath) return std::nullopt;
    return TurnProbe::userMessages(chat.agent(), *chat.transcriptPath);
}

bool ChatNotes::writtenSinceEnd(const Session& chat, const std::optional<std::vector<std::string>>& lines) {
    if (!lines || !chat.userMessagesAtEnd) return false;
    // A negative count would turn into a huge size_t, so it is taken as 0.
    const auto atEnd = static_cast<size_t>(std::max<int64_t>(0, *chat.userMessagesAtEnd));
    if (TurnProbe::hasNewMessage(*lines, atEnd, chat.sentBeforeEnd.value_or(std::vector<std::string>{}))) return true;
    // The extra messages are the system's own replies: not looked at again.
    if (lines->size() > atEnd) store_.setMessagesAtEnd(chat.key, static_cast<int64_t>(lines->size()));
    return false;
}

void ChatNotes::forgetWriteChecks() {
    std::lock_guard lock(lock_);
    lastWriteCheck_.clear();
}

}  // namespace quillaro
