#include "core/model/session_persistence.h"

#include "core/base/system_log.h"
#include "core/json/json_coding.h"

namespace quillaro {

std::vector<Session> SessionPersistence::load() {
    std::vector<Session> sessions;
    auto data = file_.read();
    if (!data) logToSystem(data.error().message + "; starting without saved chats");
    if (!data || !*data) return sessions;
    auto json = JSONValue::parseData(**data);
    const JSONValue::Array* records = json ? json->arrayValue() : nullptr;
    if (!records) {
        file_.markDamaged();
        logToSystem("sessions.json could not be read; starting without saved chats");
        return sessions;
    }
    size_t skipped = 0;
    sessions.reserve(records->size());
    for (const JSONValue& record : *records) {
        Session session;
        if (fromJSON(record, session)) sessions.push_back(std::move(session));
        else ++skipped;
    }
    if (skipped) {
        file_.markDamaged();
        logToSystem("sessions.json: skipped " + std::to_string(skipped) + " chat(s) that could not be read");
    }
    return sessions;
}

void SessionPersistence::save(const std::vector<Session>& sessions) {
    (void)file_.write(toJSON(sessions).written());
}

}  // namespace quillaro
