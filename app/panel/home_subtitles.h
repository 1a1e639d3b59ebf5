// The subtitles of the home dashboard's cards, recomputed from the store on
// every change.
#pragma once

#include <QString>

#include <cstddef>
#include <map>

#include "app/store/view_types.h"

namespace quillaro::app {

namespace HomeSubtitles {

// The agents whose hooks are connected; an agent without an entry is not.
int connectedCount(const std::map<quillaro::app::Agent, quillaro::app::ConnectionState>& connections);

QString agentsLine(int connected);
// waiting: chats that need the user; working: chats at work; others: the
// rest of the chats the card lists. The invitation to start a chat is for an
// empty card only.
QString sessionsLine(size_t waiting, size_t working, size_t others);
QString settingsLine();

}  // namespace HomeSubtitles

}  // namespace quillaro::app
