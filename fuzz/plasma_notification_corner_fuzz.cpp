// plasmanotifyrc as its reader reads it: whatever the bytes, one of the
// corners, the same as the file with the text read again after it (the
// last of a key's lines wins, so a text followed by one that sets nothing
// names the same corner).
#include <cstdint>
#include <cstdlib>

#include "app/platform/linux/plasma_notification_corner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro::app;
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const NotificationCorner corner = PlasmaNotificationCorner::in(text);
    if (PlasmaNotificationCorner::in(text + "\n[Other]\nPopupPosition=TopLeft\n") != corner) std::abort();
    return 0;
}
