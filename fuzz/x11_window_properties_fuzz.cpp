// Arbitrary bytes as the window properties other clients set
// (_NET_CLIENT_LIST, _NET_ACTIVE_WINDOW, _NET_WM_PID, WM_CLASS), in any
// format: reading them never crashes, never reads past the value, a window
// or a process id comes only from one whole 32-bit item, and a class's
// names only from 8-bit items, at most two, each within the value and
// without a zero byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/platform/linux/x11_properties.h"
#include "fuzz_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro::app;
    quillaro::fuzzing::FuzzBytes in{{reinterpret_cast<const char*>(data), size}};
    const XPropertyValue value{in.byte(), in.rest};
    const bool items32 = value.format == 32 && value.bytes.size() % 4 == 0;
    const auto windows = X11Properties::windows(value);
    if (windows.size() != (items32 ? value.bytes.size() / 4 : 0)) std::abort();
    if (!windows.empty() && std::memcmp(windows.data(), value.bytes.data(), value.bytes.size()) != 0) std::abort();
    const bool one = items32 && value.bytes.size() == 4;
    if (auto window = X11Properties::window(value); window && (!one || *window == 0)) std::abort();
    if (auto pid = X11Properties::processId(value); pid && (!one || *pid <= 0)) std::abort();
    const auto names = X11Properties::classNames(value);
    if (names.size() > 2 || (!names.empty() && value.format != 8)) std::abort();
    for (const std::string_view name : names)
        if (name.data() < value.bytes.data() || name.data() + name.size() > value.bytes.data() + value.bytes.size() ||
            name.find('\0') != std::string_view::npos)
            std::abort();
    return 0;
}
