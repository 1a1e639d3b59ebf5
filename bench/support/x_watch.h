// What the X server shows, as another client sees it: each window's map and
// unmap and every drawing into it (the DAMAGE extension) once the server
// has asked its client to draw it (its first exposure after the map; the
// server's own damage as it maps a window is not the client's drawing),
// stamped with the monotonic clock as the events are read, with the share of
// the window it covered. The benchmarks of the whole application time from a clock read
// just before an action to such events; a share tells a page drawn anew
// from a small part that moves on its own (a face breathing). Under a
// compositor a window draws off screen: its drawing is seen once the
// compositor next draws the screen where the window lies, and is timed then.
// It also watches the screen itself (the root window, where a compositor
// puts its frames): what a user sees, where a window's own drawing may be
// clear pixels that show nothing.
#pragma once

#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <vector>
#include <optional>
#include <string>

namespace quillaro::bench {

class XWatch {
public:
    using Clock = std::chrono::steady_clock;

    struct Window {
        xcb_window_t id = 0;
        std::string name;  // read when it maps
        bool mapped = false;
        bool exposed = false;  // since it last mapped
        Clock::time_point mappedAt;
        int x = 0, y = 0, width = 0, height = 0;  // on the screen, read when it maps or moves
        struct Drawing {
            Clock::time_point at;
            double share = 0;  // of the window's area
            bool exposed = false;  // came after the window's exposure
            // When it reached the screen: at once without a compositor,
            // else with the compositor's next drawing over the window.
            std::optional<Clock::time_point> seen;
        };
        std::deque<Drawing> drawings;  // the latest ones
    };
    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
        bool meets(const Area& other) const {
            return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
                   other.y < y + height;
        }
    };

    XWatch() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        root_ = screen->root;
        screenArea_ = {0, 0, screen->width_in_pixels, screen->height_in_pixels};
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
        if (!damage || !damage->present) return;
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        std::free(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        // The root's damage is every drawing that reaches the screen: into
        // the windows a compositor does not redirect, and its own frames.
        composited_ = compositorRuns();
        xcb_damage_create(connection_, xcb_generate_id(connection_), root_, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        // The windows there are already, to two levels: the window manager's
        // frames and the clients inside them.
        for (xcb_window_t top : children(root_)) {
            track(top);
            for (xcb_window_t inner : children(top)) track(inner);
        }
        ok_ = true;
    }
    ~XWatch() { xcb_disconnect(connection_); }
    XWatch(const XWatch&) = delete;
    XWatch& operator=(const XWatch&) = delete;

    bool ok() const { return ok_; }
    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }

    // Reads events until `done` holds or `seconds` pass; whether it held.
    bool until(const std::function<bool()>& done, double seconds = 10) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            read();
            if (done()) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) return false;
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&fd, 1, int(std::min<long>(left, 50)));
        }
    }

    // Reads events until the window named `name` has had no drawing of at
    // least `share` of it for `quiet` seconds.
    bool settle(const std::string& name, double share = 0, double quiet = 0.3, double seconds = 10) {
        return until([&] {
            const Window* window = shown(name);
            if (!window) return true;
            for (auto drawing = window->drawings.rbegin(); drawing != window->drawings.rend(); ++drawing)
                if (drawing->share >= share) return Clock::now() - drawing->at > std::chrono::duration<double>(quiet);
            return true;
        }, seconds);
    }

    // Reads events until nothing has been drawn on the screen for `quiet` seconds.
    bool settleScreen(double quiet = 0.1, double seconds = 10) {
        return until([&] {
            return screenDrawings_.empty() ||
                   Clock::now() - screenDrawings_.back().at > std::chrono::duration<double>(quiet);
        }, seconds);
    }

    // The mapped window named `name`, if one is.
    const Window* shown(const std::string& name) const {
        for (const auto& [id, window] : windows_)
            if (window.mapped && window.name == name) return &window;
        return nullptr;
    }
    // When the first drawing into the window named `name`, shown now, made
    // at or after `since` and after it mapped, over at least `share` of it,
    // reached the screen; nothing before that.
    std::optional<Clock::time_point> firstDrawing(const std::string& name, Clock::time_point since,
                                                  double share = 0) const {
        const Window* window = shown(name);
        if (!window) return std::nullopt;
        for (const auto& drawing : window->drawings)
            if (drawing.at >= since && drawing.at >= window->mappedAt && drawing.exposed && drawing.share >= share)
                return drawing.seen;
        return std::nullopt;
    }
    bool composited() const { return composited_; }

    // What the window named `name` shows now, pixel by pixel (32 bits
    // each); empty when it is not shown.
    std::vector<uint32_t> pixels(const std::string& name) {
        const Window* window = shown(name);
        if (!window) return {};
        return image(window->id, {0, 0, window->width, window->height});
    }

    // The whole screen, in screen pixels.
    const Area& screenArea() const { return screenArea_; }
    // The part of `area` on the screen (empty when none is).
    Area onScreen(const Area& area) const {
        const int left = std::max(area.x, 0), top = std::max(area.y, 0);
        const int right = std::min(area.x + area.width, screenArea_.width);
        const int bottom = std::min(area.y + area.height, screenArea_.height);
        if (right <= left || bottom <= top) return {};
        return {left, top, right - left, bottom - top};
    }
    // What the screen shows in `area` (on the screen) now, row by row.
    std::vector<uint32_t> screen(const Area& area) { return image(root_, area); }
    // The part `area` (on the screen) of a picture of the whole screen.
    std::vector<uint32_t> crop(const std::vector<uint32_t>& whole, const Area& area) const {
        std::vector<uint32_t> part;
        if (whole.size() != size_t(screenArea_.width) * screenArea_.height) return part;
        for (int row = area.y; row < area.y + area.height; ++row) {
            const auto from = whole.begin() + ptrdiff_t(row) * screenArea_.width + area.x;
            part.insert(part.end(), from, from + area.width);
        }
        return part;
    }
    // When the screen was last drawn on within `area` after `since`.
    std::optional<Clock::time_point> lastScreenDrawing(const Area& area, Clock::time_point since) const {
        for (auto drawing = screenDrawings_.rbegin(); drawing != screenDrawings_.rend() && drawing->at > since;
             ++drawing)
            if (drawing->area.meets(area)) return drawing->at;
        return std::nullopt;
    }
    // The share of the pixels that differ between two pictures of one
    // window by more than `shade` in some colour, a faint shade unless told
    // (1 when their sizes differ).
    static double differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int shade = 24) {
        if (a.size() != b.size() || a.empty()) return 1;
        size_t differ = 0;
        for (size_t i = 0; i < a.size(); ++i)
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int((a[i] >> shift) & 0xff) - int((b[i] >> shift) & 0xff)) > shade) {
                    ++differ;
                    break;
                }
        return double(differ) / double(a.size());
    }

private:
    struct ScreenDrawing {
        Clock::time_point at;
        Area area;
    };

    std::vector<uint32_t> image(xcb_drawable_t drawable, const Area& area) {
        auto* reply = xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(area.x), int16_t(area.y),
                          uint16_t(area.width), uint16_t(area.height), ~0u),
            nullptr);
        std::vector<uint32_t> found;
        if (reply && xcb_get_image_data_length(reply) == area.width * area.height * 4) {
            const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
            found.assign(data, data + area.width * area.height);
        }
        std::free(reply);
        return found;
    }

    std::vector<xcb_window_t> children(xcb_window_t parent) {
        std::vector<xcb_window_t> found;
        auto* reply = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, parent), nullptr);
        if (!reply) return found;
        const xcb_window_t* list = xcb_query_tree_children(reply);
        found.assign(list, list + xcb_query_tree_children_length(reply));
        std::free(reply);
        return found;
    }

    // Watches a window's map state and drawing. A window that mapped before
    // the watch began counts as mapped from now.
    void track(xcb_window_t id) {
        if (windows_.count(id)) return;
        const uint32_t mask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, id, XCB_CW_EVENT_MASK, &mask);
        xcb_damage_create(connection_, xcb_generate_id(connection_), id, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        Window& window = windows_[id];
        window.id = id;
        auto* attributes =
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, id), nullptr);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
            mapped(id, window, Clock::now());
            window.exposed = true;
        }
        std::free(attributes);
    }

    void mapped(xcb_window_t id, Window& window, Clock::time_point at) {
        window.mapped = true;
        window.exposed = false;
        window.mappedAt = at;
        window.name = nameOf(id);
        locate(id, window);
    }

    // Where the window lies on the screen (inside a frame of the window
    // manager, its own position is its frame's).
    void locate(xcb_window_t id, Window& window) {
        auto* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, id), nullptr);
        auto* where = xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, id, root_, 0, 0),
                                                      nullptr);
        if (geometry && where) {
            window.x = where->dst_x, window.y = where->dst_y;
            window.width = geometry->width, window.height = geometry->height;
        }
        std::free(geometry);
        std::free(where);
    }

    bool compositorRuns() {
        auto* atom = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, 13, "_NET_WM_CM_S0"), nullptr);
        if (!atom) return false;
        auto* owner = xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atom->atom), nullptr);
        const bool runs = owner && owner->owner != XCB_NONE;
        std::free(owner);
        std::free(atom);
        return runs;
    }

    // The compositor drew `area` of the screen `at`: the drawings into the
    // windows there that it had not shown yet reach the screen.
    void screenDrawn(const xcb_rectangle_t& area, Clock::time_point at) {
        for (auto& [id, window] : windows_) {
            if (!window.mapped || area.x >= window.x + window.width || window.x >= area.x + area.width ||
                area.y >= window.y + window.height || window.y >= area.y + area.height)
                continue;
            for (auto drawing = window.drawings.rbegin(); drawing != window.drawings.rend() && !drawing->seen; ++drawing)
                drawing->seen = at;
        }
    }

    std::string nameOf(xcb_window_t id) {
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr);
        std::string name;
        if (reply) name.assign(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        std::free(reply);
        return name;
    }

    void read() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const auto at = Clock::now();
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                track(reinterpret_cast<xcb_create_notify_event_t*>(event)->window);
            } else if (type == XCB_MAP_NOTIFY) {
                const auto id = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
                if (windows_.count(id)) mapped(id, windows_[id], at);
            } else if (type == XCB_EXPOSE) {
                const auto id = reinterpret_cast<xcb_expose_event_t*>(event)->window;
                if (auto found = windows_.find(id); found != windows_.end() && found->second.mapped)
                    found->second.exposed = true;
            } else if (type == XCB_UNMAP_NOTIFY) {
                const auto id = reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window;
                if (windows_.count(id)) windows_[id].mapped = false;
            } else if (type == XCB_CONFIGURE_NOTIFY) {
                const auto id = reinterpret_cast<xcb_configure_notify_event_t*>(event)->window;
                if (auto found = windows_.find(id); found != windows_.end() && found->second.mapped)
                    locate(id, found->second);
            } else if (type == XCB_DESTROY_NOTIFY) {
                windows_.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
            } else if (damageEvent_ && type == damageEvent_) {
                const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                if (damage->drawable == root_) {
                    const auto& area = damage->area;
                    screenDrawings_.push_back({at, {area.x, area.y, area.width, area.height}});
                    if (screenDrawings_.size() > kDrawingsKept) screenDrawings_.pop_front();
                    if (composited_) screenDrawn(area, at);
                } else if (auto found = windows_.find(damage->drawable); found != windows_.end() && found->second.mapped) {
                    const double whole = double(damage->geometry.width) * damage->geometry.height;
                    const double share = whole > 0 ? double(damage->area.width) * damage->area.height / whole : 0;
                    auto& drawings = found->second.drawings;
                    drawings.push_back({at, share, found->second.exposed,
                                        composited_ ? std::nullopt : std::optional<Clock::time_point>(at)});
                    if (drawings.size() > kDrawingsKept) drawings.pop_front();
                }
            }
            std::free(event);
        }
    }

    static constexpr size_t kDrawingsKept = 4096;

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    uint8_t damageEvent_ = 0;
    bool composited_ = false;
    bool ok_ = false;
    Area screenArea_;
    std::map<xcb_window_t, Window> windows_;
    std::deque<ScreenDrawing> screenDrawings_;
};

}  // namespace quillaro::bench
