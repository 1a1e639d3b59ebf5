// A reply from the X server, which its receiver frees with free().
#pragma once

#include <cstdlib>
#include <memory>

namespace quillaro::app {

template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbReply<T> xcbReply(T* value) {
    return XcbReply<T>(value, std::free);
}

}  // namespace quillaro::app
