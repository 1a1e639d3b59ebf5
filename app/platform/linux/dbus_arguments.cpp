/*
 * Checks a bus message's kind, argument count and each argument's type in turn, and gives back the
 * arguments only when all match.
 */
#include "app/platform/linux/dbus_arguments.h"

#include <QMetaType>

namespace quillaro::app {

std::optional<QVariantList> dbusArguments(const QDBusMessage& message, QDBusMessage::MessageType kind,
                                          std::initializer_list<int> types) {
    if (message.type() != kind) return std::nullopt;
    QVariantList arguments = message.arguments();
    if (arguments.size() != qsizetype(types.size())) return std::nullopt;
    // The equal sizes checked above keep this iterator within the list.
    auto expected = types.begin();
    for (const QVariant& argument : arguments)
        if (argument.metaType().id() != *expected++) return std::nullopt;
    return arguments;
}

}  // namespace quillaro::app
