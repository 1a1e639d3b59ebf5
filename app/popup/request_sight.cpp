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

void RequestSight::show(const std::optional<Request>& request, Date now, bool announced) {
    if (request == shown_) return;
    shown_ = request;
    shownAt_ = now;
    seen_ = announced;
    held_.reset();
}

bool RequestSight::press(Date now) {
    if (!shown_) return false;
    // A clock set back starts the beat again rather than waiting for the old time.
    if (now < shownAt_) shownAt_ = now;
    if (now - shownAt_ >= kLook) seen_ = true;
    return seen_;
}

}  // namespace quillaro::app
