/*
 * Derives what is shown of a session from its stored fields and converts sessions and their
 * pending requests to and from JSON. The stored status is written as it stands; its ageing is
 * worked out on each call from the time passed in and never saved. Writers and readers must use
 * the same key names, and a reader fills a local object first, so that the caller's object changes
 * only when the whole read succeeds.
 */
#include "core/model/session.h"

#include "core/json/json_coding.h"
#include "core/model/tool_describer.h"

namespace quillaro {

std::string Session::projectName() const {
    return projectPath ? ToolDescriber::lastPathComponent(*projectPath) : "Unknown project";
}

std::string Session::displayTitle() const { return title ? *title : projectName(); }

// An ended session's time stands still: started at 100 and ended at 160, it gives 60 whatever
// `now` is.
double Session::runningTime(Date now) const { return endedAt.value_or(now) - startedAt; }

SessionStatus Session::effectiveStatus(Date now) const {
    // While a request is pending, the stored status holds however long the session has been quiet.
    if (!pending.empty()) return status;
    constexpr double workingQuiet = 600, finishedQuiet = 900, endedQuiet = 21600;
    const double age = now - lastActivityAt;
    // Keeps the status up to and including the limit, then falls to idle, and to ended past the
    // longest limit. A finished session stays finished at an age of 900, is idle at 901 and ended
    // at 21601.
    auto aged = [&](double keepFor) {
        if (age <= keepFor) return status;
        return age > endedQuiet ? SessionStatus::ended : SessionStatus::idle;
    };
    switch (status) {
        // Idle has no shorter limit of its own; it only turns into ended.
        case SessionStatus::idle: return age > endedQuiet ? SessionStatus::ended : SessionStatus::idle;
        case SessionStatus::finished: return aged(finishedQuiet);
        case SessionStatus::working: return aged(workingQuiet);
        // These never age: they stay until the stored status itself changes, even with no request
        // pending.
        case SessionStatus::needsPermission:
        case SessionStatus::waitingReply:
        case SessionStatus::error:
        case SessionStatus::ended: return status;
    }
    // Reached only for a value that no case above names.
    return status;
}

JSONValue toJSON(const PendingRequest& request) {
    return JSONObjectBuilder()
        .add("id", request.id)
        .add("kind", request.kind)
        .add("title", request.title)
        .add("detail", request.detail)
        .add("holdsShellCommand", request.holdsShellCommand)
        .add("description", request.description)
        .add("askedBecause", request.askedBecause)
        .add("createdAt", request.createdAt)
        .add("deadline", request.deadline)
        .build();
}

bool fromJSON(const JSONValue& value, PendingRequest& request) {
    PendingRequest read;
    JSONObjectReader reader(value);
    // A missing required field makes the whole request fail, while the optional ones may be
    // absent.
    reader.required("id", read.id).required("kind", read.kind).required("title", read.title);
    reader.optional("detail", read.detail).withDefault("holdsShellCommand", read.holdsShellCommand);
    reader.optional("description", read.description).optional("askedBecause", read.askedBecause);
    reader.required("createdAt", read.createdAt).required("deadline", read.deadline);
    if (!reader.ok()) return false;
    request = std::move(read);
    return true;
}

// A field added here must also be added to readSession under the same key, or it is lost when the
// session is read back.
JSONValue toJSON(const Session& s) {
    return JSONObjectBuilder()
        .add("key", toJSON(s.key))
        .add("projectPath", s.projectPath)
        .add("title", s.title)
        .add("status", s.status)
        .add("startedAt", s.startedAt)
        .add("lastActivityAt", s.lastActivityAt)
        .add("endedAt", s.endedAt)
        .add("currentAction", s.currentAction)
        .add("lastMessage", s.lastMessage)
        .add("transcriptPath", s.transcriptPath)
        .add("model", s.model)
        .add("hostApp", s.hostApp)
        .add("agentPid", s.agentPid)
        .add("interruptedAt", s.interruptedAt)
        .add("endedByYouAt", s.endedByYouAt)
        .add("userMessagesAtEnd", s.userMessagesAtEnd)
        .add("sentBeforeEnd", s.sentBeforeEnd)
        .add("transcriptStep", s.transcriptStep)
        .add("pending", s.pending)
        .add("timeline", s.timeline)
        .build();
}

namespace {

// One list of fields serves both overloads below, which differ only in the flag. The flag cannot
// be deduced from the nested Value type, so callers must write it out.
template <bool Taking>
bool readSession(typename BasicJSONObjectReader<Taking>::Value& value, Session& session) {
    Session s;
    BasicJSONObjectReader<Taking> reader(value);
    reader.required("key", s.key)
        .optional("projectPath", s.projectPath)
        .optional("title", s.title)
        .required("status", s.status)
        .required("startedAt", s.startedAt)
        .required("lastActivityAt", s.lastActivityAt)
        .optional("endedAt", s.endedAt)
        .optional("currentAction", s.currentAction)
        .optional("lastMessage", s.lastMessage)
        .optional("transcriptPath", s.transcriptPath)
        .optional("model", s.model)
        .optional("hostApp", s.hostApp)
        .optional("agentPid", s.agentPid)
        .optional("interruptedAt", s.interruptedAt)
        .optional("endedByYouAt", s.endedByYouAt)
        .optional("userMessagesAtEnd", s.userMessagesAtEnd)
        .optional("sentBeforeEnd", s.sentBeforeEnd)
        .optional("transcriptStep", s.transcriptStep)
        .required("pending", s.pending)
        .required("timeline", s.timeline);
    // On failure the partly filled local is dropped and `session` keeps what it held.
    if (!reader.ok()) return false;
    session = std::move(s);
    return true;
}

}  // namespace

bool fromJSON(const JSONValue& value, Session& session) { return readSession<false>(value, session); }
// Chosen for a temporary or moved value. Inside, the named parameter is an lvalue, so it can bind
// to the reader's reference; callers should not rely on the value's content afterwards.
bool fromJSON(JSONValue&& value, Session& session) { return readSession<true>(value, session); }

}  // namespace quillaro
