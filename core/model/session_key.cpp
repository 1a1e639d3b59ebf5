/*
 * Turns a chat's key into a JSON object and back, as the journal's removal lines need.
 */
#include "core/model/session_key.h"

namespace quillaro {

JSONValue toJSON(const SessionKey& key) {
    return JSONObjectBuilder().add("agent", key.agent).add("id", key.id).build();
}

bool fromJSON(const JSONValue& value, SessionKey& key) {
    // Read into a local first, so that a failure leaves the caller's `key` untouched.
    SessionKey read;
    if (!JSONObjectReader(value).required("agent", read.agent).required("id", read.id).ok()) return false;
    key = std::move(read);
    return true;
}

}  // namespace quillaro
