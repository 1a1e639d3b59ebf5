// MATE's notification location as its reader reads the setting's text:
// whatever the bytes, one of the daemon's corners with no offset, given for
// exactly the daemon's own four names and the empty one (its default).
#include <cstdint>
#include <cstdlib>

#include "app/platform/linux/mate_notification_place.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro::app;
    const QString location = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto place = MateNotificationPlace::of(location);
    const bool known = location.isEmpty() || location == "top_left" || location == "top_right" ||
                       location == "bottom_left" || location == "bottom_right";
    if (bool(place) != known) std::abort();
    if (place && !place->offset.isNull()) std::abort();
    return 0;
}
