// A reply from the X server, which its receiver frees with free().
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "app/platform/linux/x11_properties.h"

namespace quillaro::app {

template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbReply<T> xcbReply(T* value) {
    return XcbReply<T>(value, std::free);
}

// A property's value as the readers of X11Properties take it; empty without a reply.
inline XPropertyValue propertyValue(const XcbReply<xcb_get_property_reply_t>& reply) {
    if (!reply) return {};
    return {reply->format, std::string_view(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                            size_t(xcb_get_property_value_length(reply.get())))};
}

}  // namespace quillaro::app
