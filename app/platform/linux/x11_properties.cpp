/*
 * Turns the raw bytes of window properties into checked values. The readers of 32-bit items go
 * through propertyCardinals(), whose empty result for a wrong format or length they take as
 * absent; classNames() splits 8-bit text itself. Nothing is kept between calls.
 */
#include "app/platform/linux/x11_properties.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace quillaro::app::X11Properties {

namespace {

// The 32-bit items of a value, or none when it holds any other form or not `count` of them.
std::vector<uint32_t> propertyCardinals(XPropertyValue value, size_t count) {
    if (count == 0 || value.format != 32 || value.bytes.size() != count * sizeof(uint32_t)) return {};
    std::vector<uint32_t> items(count);
    // Copied, as the bytes of a string_view need not be aligned for uint32_t.
    std::memcpy(items.data(), value.bytes.data(), value.bytes.size());
    return items;
}

// Compared unsigned, so 4294967295 becomes the limit and not -1; the limit must not be negative.
int heldWithin(uint32_t value, int limit) { return int(std::min(value, uint32_t(limit))); }

}  // namespace

std::optional<EdgeStrut> strut(XPropertyValue partial, XPropertyValue whole, QSize root) {
    if (root.isEmpty()) return std::nullopt;
    // A depth reaches at most across the root; a span's ends lie on it.
    const int width = root.width(), height = root.height();
    if (const auto v = propertyCardinals(partial, 12); !v.empty()) {
        const auto depth = [&](int i, int across) { return heldWithin(v[i], across); };
        // The last pixel along an edge is one less than its length: on a root 1920 wide, an end of
        // 5000 becomes 1919.
        const auto end = [&](int i, int along) { return heldWithin(v[i], along - 1); };
        return EdgeStrut{depth(0, width),  depth(1, width),  depth(2, height), depth(3, height),
                         end(4, height),   end(5, height),   end(6, height),   end(7, height),
                         end(8, width),    end(9, width),    end(10, width),   end(11, width)};
    }
    if (const auto v = propertyCardinals(whole, 4); !v.empty())
        return EdgeStrut::wholeEdges(heldWithin(v[0], width), heldWithin(v[1], width), heldWithin(v[2], height),
                                     heldWithin(v[3], height), root);
    return std::nullopt;
}

std::vector<uint32_t> windows(XPropertyValue value) {
    if (value.format != 32) return {};
    // The division rounds down, so 10 bytes ask for 2 items, whose 8 bytes do not match the size,
    // and the result is empty.
    return propertyCardinals(value, value.bytes.size() / sizeof(uint32_t));
}

std::optional<uint32_t> window(XPropertyValue value) {
    const auto v = propertyCardinals(value, 1);
    if (v.empty() || v[0] == 0) return std::nullopt;
    return v[0];
}

std::optional<int> processId(XPropertyValue value) {
    const auto v = propertyCardinals(value, 1);
    if (v.empty() || v[0] == 0 || v[0] > uint32_t(INT_MAX)) return std::nullopt;
    return int(v[0]);
}

// The names are views into the value's bytes, which must outlive them.
std::vector<std::string_view> classNames(XPropertyValue value) {
    if (value.format != 8) return {};
    std::vector<std::string_view> names;
    std::string_view rest = value.bytes;
    while (!rest.empty() && names.size() < 2) {
        // Without a zero byte, find() gives npos and the name runs to the end: "ab", zero, "Cd"
        // yields "ab" and then "Cd".
        const size_t end = std::min(rest.find('\0'), rest.size());
        names.push_back(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return names;
}

}  // namespace quillaro::app::X11Properties
