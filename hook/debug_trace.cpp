/*
 * Each append function builds a record of time, agent and event, adds the payload or the fallback
 * reason, and passes it to one shared writer. Neither looks at the marker, so a caller has to ask
 * debugTraceEnabled first.
 */
#include "hook/debug_trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/text.h"

namespace quillaro {

namespace {

JSONValue traceRecord(std::string_view agent, std::string_view event, Date now) {
    JSONValue record = JSONValue::object();
    record.set("time", JSONValue::real(now));
    record.set("agent", JSONValue::string(repairUTF8(agent)));
    record.set("event", JSONValue::string(repairUTF8(event)));
    return record;
}

void appendRecord(const QuillaroPaths& paths, const JSONValue& record) {
    std::string line = record.written() + "\n";
    // O_APPEND keeps concurrent runs' lines whole; O_NONBLOCK keeps a planted
    // FIFO from holding the run up before it is refused.
    int fd = ::open(paths.debugTraceFile().c_str(),
                    O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    // A FIFO nobody reads fails here with ENXIO; one that has a reader opens and is turned away by
    // the regular-file check.
    if (fd < 0) return;
    // Checked on the open descriptor, not the path, so the file judged is the one written even if
    // the name is replaced meanwhile.
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
        (void)!::write(fd, line.data(), line.size());
    ::close(fd);
}

}  // namespace

bool debugTraceEnabled(const QuillaroPaths& paths) {
    struct stat st{};
    // Only existence counts: an empty file, a folder or a dangling link also turns tracing on.
    return ::lstat(paths.debugMarkerFile().c_str(), &st) == 0;
}

void appendDebugTrace(const QuillaroPaths& paths, std::string_view agent, std::string_view event,
                      const JSONValue& payload, Date now) {
    JSONValue record = traceRecord(agent, event, now);
    record.set("payload", payload);
    appendRecord(paths, record);
}

void appendFallbackTrace(const QuillaroPaths& paths, std::string_view agent, std::string_view event,
                         std::string_view reason, Date now) {
    JSONValue record = traceRecord(agent, event, now);
    record.set("fallback", JSONValue::string(repairUTF8(reason)));
    appendRecord(paths, record);
}

}  // namespace quillaro
