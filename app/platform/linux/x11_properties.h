// The values other X clients set on their windows and on the root window,
// read from a property's bytes as the server hands them over. Any client
// may set any bytes in any format under these names: each reader checks the
// form before it trusts a value, and holds numbers to what they can mean.
// No connection here, so the readers are tested and fuzzed alone.
#pragma once

#include <QSize>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/platform/edge_struts.h"

namespace quillaro::app {

// A property's value: the size of its items in bits (8, 16 or 32) and their
// bytes, in this machine's byte order.
struct XPropertyValue {
    uint8_t format = 0;
    std::string_view bytes;
};

namespace X11Properties {

// A dock's strut from _NET_WM_STRUT_PARTIAL (twelve cardinals), else from
// the older _NET_WM_STRUT (four); absent when neither has its form or the
// root window is empty. Depths and spans are held inside the root.
std::optional<EdgeStrut> strut(XPropertyValue partial, XPropertyValue whole, QSize root);

// _NET_CLIENT_LIST: the managed windows, the oldest mapped first.
std::vector<uint32_t> windows(XPropertyValue value);

// _NET_ACTIVE_WINDOW: absent when no window is active.
std::optional<uint32_t> window(XPropertyValue value);

// _NET_WM_PID: absent unless it can be a process id.
std::optional<int> processId(XPropertyValue value);

// WM_CLASS: the instance's name and the class's, each up to its zero byte
// (the last may lack one); none unless the value is of 8-bit items.
std::vector<std::string_view> classNames(XPropertyValue value);

}  // namespace X11Properties

}  // namespace quillaro::app
