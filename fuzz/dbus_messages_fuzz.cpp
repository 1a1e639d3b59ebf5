// Arbitrary bytes as a reply or signal that another program put on the
// session bus, built as the bus would hand it over (the kind of message,
// then its arguments: numbers, strings, lists, nested variants, structures),
// and read as the notification server's, Xfconf's and the settings portal's
// answers are. Reading never crashes, and what it reads is only ever from a message
// of the right kind with the right types.
// The bytes: the kind (0 signal, 1 reply, 2 error), the number of
// arguments, then each argument as a type byte and its value: 0 boolean, 1
// uint32, 2 string (a length byte, then UTF-8), 3 int32, 4 string list (a
// count, then strings), 5 variant (then its value), 6 byte array, 7 double,
// 8 byte, 9 structure (a count less one, then its fields as values).
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/platform/linux/notification_server_messages.h"
#include "app/platform/linux/portal_settings_messages.h"
#include "fuzz_bytes.h"

namespace {

using quillaro::fuzzing::FuzzBytes;

QString text(FuzzBytes& bytes) {
    const std::string_view run = bytes.run();
    return QString::fromUtf8(run.data(), qsizetype(run.size()));
}

constexpr int kDeepest = 6;

QVariant value(FuzzBytes& bytes, int depth) {
    const int kind = depth < kDeepest ? bytes.byte() % 10 : bytes.byte() % 4;
    switch (kind) {
    case 0: return QVariant(bool(bytes.byte() & 1));
    case 1: return QVariant(bytes.number<uint32_t>());
    case 2: return QVariant(text(bytes));
    case 3: return QVariant(bytes.number<int32_t>());
    case 4: {
        QStringList list;
        for (int count = bytes.byte() % 8; count > 0; --count) list << text(bytes);
        return QVariant(list);
    }
    case 5: return QVariant::fromValue(QDBusVariant(value(bytes, depth + 1)));
    case 6: {
        const std::string_view raw = bytes.run();
        return QVariant(QByteArray(raw.data(), qsizetype(raw.size())));
    }
    case 7: return QVariant(bytes.number<double>());
    case 8: return QVariant(bytes.number<uint8_t>());
    default: {
        // A structure arrives as an argument still to be read; D-Bus has no empty ones.
        QDBusArgument structure;
        structure.beginStructure();
        for (int count = bytes.byte() % 3 + 1; count > 0; --count) structure << QDBusVariant(value(bytes, depth + 1));
        structure.endStructure();
        return QVariant::fromValue(structure);
    }
    }
}

QDBusMessage message(FuzzBytes& bytes) {
    QDBusMessage built;
    switch (bytes.byte() % 3) {
    case 0: built = QDBusMessage::createSignal(QStringLiteral("/a"), QStringLiteral("a.b"), QStringLiteral("c")); break;
    case 1: built = QDBusMessage::createMethodCall(QString(), QStringLiteral("/a"), QString(), QStringLiteral("c"))
                        .createReply();
        break;
    default: built = QDBusMessage::createError(QStringLiteral("a.b"), text(bytes)); break;
    }
    QVariantList arguments;
    for (int count = bytes.byte() % 5; count > 0; --count) arguments << value(bytes, 0);
    built.setArguments(arguments);
    return built;
}

bool isSignal(const QDBusMessage& built) { return built.type() == QDBusMessage::SignalMessage; }
bool isReply(const QDBusMessage& built) { return built.type() == QDBusMessage::ReplyMessage; }
bool isError(const QDBusMessage& built) { return built.type() == QDBusMessage::ErrorMessage; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro::app;
    FuzzBytes bytes{std::string_view(reinterpret_cast<const char*>(data), size)};
    const QDBusMessage built = message(bytes);
    const qsizetype count = built.arguments().size();

    if (NotificationServerMessages::capabilities(built) && (!isReply(built) || count != 1)) std::abort();
    if (NotificationServerMessages::notificationId(built) && (!isReply(built) || count != 1)) std::abort();
    if (NotificationServerMessages::serverInformation(built) && (!isReply(built) || count != 4)) std::abort();
    // Xfconf's error for a property never set stands for the default.
    if (NotificationServerMessages::xfceCorner(built) && !isError(built) && (!isReply(built) || count != 1)) std::abort();
    if (NotificationServerMessages::actionInvoked(built) && (!isSignal(built) || count != 2)) std::abort();
    if (NotificationServerMessages::notificationClosed(built) && (!isSignal(built) || count != 2)) std::abort();

    for (const auto& [group, key] : PortalSettingsMessages::followed())
        if (PortalSettingsMessages::readReply(group, key, built) && (!isReply(built) || count != 1)) std::abort();
    if (auto setting = PortalSettingsMessages::settingChanged(built)) {
        if (!isSignal(built) || count != 3) std::abort();
        const auto followed = PortalSettingsMessages::followed();
        const std::pair<QString, QString> named{built.arguments()[0].toString(), built.arguments()[1].toString()};
        if (std::find(followed.begin(), followed.end(), named) == followed.end()) std::abort();
    }
    return 0;
}
