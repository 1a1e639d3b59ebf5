/*
 * Picks the mood for a session status, from which animationOf() and rimOf() follow:
 * needsPermission becomes permission, which plays surprised inside an amber rim.
 */
#include "app/mascot/status_mood.h"

namespace quillaro::app {

MascotMood moodOf(SessionStatus status) {
    switch (status) {
        case SessionStatus::working: return MascotMood::watching;
        case SessionStatus::needsPermission: return MascotMood::permission;
        case SessionStatus::waitingReply: return MascotMood::reply;
        case SessionStatus::finished: return MascotMood::finished;
        case SessionStatus::idle: return MascotMood::sleepy;
        case SessionStatus::error: return MascotMood::error;
        case SessionStatus::ended: return MascotMood::asleep;
    }
    // A status without a case above looks like a working one.
    return MascotMood::watching;
}

}  // namespace quillaro::app
