// dunst's settings as their reader reads them, split into a base file and
// drop-ins at the input's zero bytes: whatever the bytes, a place in from
// the screen's edges, or none; a drop-in that sets nothing changes nothing.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QList>

#include "app/platform/linux/dunst_notification_place.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro::app;
    const QList<QByteArray> split = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    std::vector<QByteArray> texts(split.begin(), split.end());
    const auto place = DunstNotificationPlace::in(texts);
    if (place && (place->offset.x() < 0 || place->offset.y() < 0)) std::abort();
    texts.push_back("[global]\nfont = Monospace 8\n");
    if (DunstNotificationPlace::in(texts) != place) std::abort();
    return 0;
}
