// Reading a message that came over the bus from another program: its
// arguments only when it is of the kind and holds exactly the types asked.
#pragma once

#include <QDBusMessage>
#include <QVariantList>

#include <initializer_list>
#include <optional>

namespace quillaro::app {

// `types` are QMetaType ids, one per argument, in order.
std::optional<QVariantList> dbusArguments(const QDBusMessage& message, QDBusMessage::MessageType kind,
                                          std::initializer_list<int> types);

}  // namespace quillaro::app
