#include "app/popup/request_sight.h"

namespace quillaro::app {

RequestSight::Request RequestSight::Request::of(const Session& chat) {
    Request request{chat.id, chat.requestID, chat.status, {}, {}, {}};
    if (chat.status == SessionStatus::needsPermission) {
        request.command = chat.command;
        request.title = chat.requestTitle;
    } else {
        request.message = chat.lastMessage;
    }
    return request;
}

void RequestSight::show(const std::optional<Request>& request, Date now) {
    if (request == shown_) return;
    shown_ = request;
    quietSince_ = now;
    seen_ = false;
}

bool RequestSight::press(Date now) {
    if (!shown_) return false;
    // A clock set back starts the beat again rather than waiting for the old time.
    if (!seen_ && now >= quietSince_ && now - quietSince_ >= kLook) seen_ = true;
    if (!seen_) quietSince_ = now;
    return seen_;
}

}  // namespace quillaro::app
