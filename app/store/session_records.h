// The view record of one core chat, as the app store builds it when the chat
// changes, and what of it moves with time: the status shown, the pending request's command, the newest
// timeline entries with their time texts, and whether the agent's process
// runs and can be stopped.
#pragma once

#include <functional>
#include <optional>

#include "app/store/view_types.h"
#include "core/model/session.h"
#include "core/service/agent_processes.h"

namespace quillaro::app {

// What one refresh maps every chat with.
class RecordContext {
public:
    RecordContext(Date now, const quillaro::AgentProcesses& processes,
                  const std::function<QString(const QString&)>& readable)
        : now_(now), processes_(processes), readable_(readable) {}

    Date now() const { return now_; }
    const quillaro::AgentProcesses& processes() const { return processes_; }
    // The detail's one-line form (attached files as a short note).
    QString readable(const QString& detail) const { return readable_ ? readable_(detail) : detail; }
    // Asked once per refresh: it walks the process table.
    bool codexAppRunning() const;

private:
    Date now_;
    const quillaro::AgentProcesses& processes_;
    const std::function<QString(const QString&)>& readable_;
    mutable std::optional<bool> codexApp_;
};

// A chat that only started and did nothing yet is not shown: nothing
// pending, not working, and a timeline of session entries at most.
bool isShown(const quillaro::Session& chat);

// The view record without its timeline, which only the chat asked for
// carries (see timelineEvents).
Session viewRecord(const quillaro::Session& chat, SessionStatus shown, const UUID& id, const RecordContext& context);
// The chat's newest timeline entries, newest first, with their time texts.
std::vector<TimelineEvent> timelineEvents(const quillaro::Session& chat, const RecordContext& context);
// What of a view record moves with time and the processes (the status shown,
// whether the agent runs), made again for `chat` as it was made from,
// without the rest.
void retimeRecord(Session& record, const quillaro::Session& chat, SessionStatus shown, const RecordContext& context);

}  // namespace quillaro::app
