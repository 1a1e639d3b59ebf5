// notifications.json as the notifier reads it at start: whatever the bytes,
// it reads the entries that are whole and nothing more (each an id the
// server may have given), and what it writes of them reads back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/delivery/shown_notifications.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    using namespace quillaro::app;
    const auto file = fuzzing::writeFuzzFile("notifications.json", std::string_view(reinterpret_cast<const char*>(data), size));
    std::remove((file.string() + ".bad").c_str());
    std::vector<ShownNotification> read = ShownNotifications(file).read();
    for (const ShownNotification& shown : read)
        if (shown.id == 0) std::abort();
    // Written again by a notifier that read nothing, as the next change does.
    ShownNotifications(std::filesystem::path(file.string() + ".again")).write(read);
    if (ShownNotifications(std::filesystem::path(file.string() + ".again")).read() != read) std::abort();
    std::remove((file.string() + ".again").c_str());
    return 0;
}
