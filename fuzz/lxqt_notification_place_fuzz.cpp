// lxqt-notificationd's notifications.conf as its reader reads it: whatever
// the bytes, a placement it set or none, and one it did not understand
// only with the default.
#include <cstdint>
#include <cstdlib>

#include "app/platform/linux/lxqt_notification_place.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro::app;
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    bool understood = false;
    const auto place = LxqtNotificationPlace::in(text, understood);
    if (!understood && (!place || *place != NotificationPlace{NotificationCorner::bottomRight, {}})) std::abort();
    if (place && !place->offset.isNull()) std::abort();
    return 0;
}
