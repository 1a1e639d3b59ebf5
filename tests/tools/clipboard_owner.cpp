// clipboard-owner: another program's clipboard, for the application's tests.
// It takes the X clipboard (CLIPBOARD) and hands out the bytes of a file as
// a real program does: TARGETS first, then the data, in pieces (INCR) when
// it is larger than one piece. It prints "owning" once the clipboard is its
// own and ends when another program takes it, or as told:
//   clipboard-owner FILE TYPE [--leave-after-targets | --leave-after-first-piece]
// TYPE is a MIME type; text/plain is also given as UTF8_STRING, STRING and
// text/plain;charset=utf-8. --leave-after-targets goes away once it has said
// what it holds (the program quit while a paste was asking);
// --leave-after-first-piece goes away in the middle of a transfer in pieces.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A piece of a transfer in pieces, as real owners size them.
constexpr size_t kPiece = 256 * 1024;

std::string nameOf(xcb_connection_t* x, xcb_atom_t atom) {
    auto* reply = xcb_get_atom_name_reply(x, xcb_get_atom_name(x, atom), nullptr);
    std::string name = reply ? std::string(xcb_get_atom_name_name(reply), size_t(xcb_get_atom_name_name_length(reply))) : "";
    std::free(reply);
    return name;
}

void say(const std::string& line) {
    std::puts(line.c_str());
    std::fflush(stdout);
}

xcb_atom_t atom(xcb_connection_t* x, const std::string& name) {
    auto* reply = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(name.size()), name.c_str()), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

void notify(xcb_connection_t* x, const xcb_selection_request_event_t& request, xcb_atom_t property) {
    xcb_selection_notify_event_t event{};
    event.response_type = XCB_SELECTION_NOTIFY;
    event.time = request.time;
    event.requestor = request.requestor;
    event.selection = request.selection;
    event.target = request.target;
    event.property = property;
    xcb_send_event(x, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(x);
}

// A transfer in pieces to one requestor's property.
struct Transfer {
    xcb_atom_t type;
    size_t sent = 0;
    bool finished = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: clipboard-owner FILE TYPE [--primary] [--leave-after-targets | "
                             "--leave-after-first-piece | --silent | --silent-after-targets | --silent-after-first-piece]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string type = argv[2];
    std::string leave;
    bool primary = false;
    for (int i = 3; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--primary") primary = true;
        else leave = argv[i];
    }
    // Silent from this point on: every later request goes unanswered.
    bool silent = leave == "--silent";

    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "clipboard-owner: no X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_window_t window = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);

    const xcb_atom_t clipboard = atom(x, primary ? "PRIMARY" : "CLIPBOARD"), targets = atom(x, "TARGETS"), incr = atom(x, "INCR");
    std::vector<xcb_atom_t> offered{atom(x, type)};
    if (type == "text/plain")
        for (const char* name : {"UTF8_STRING", "text/plain;charset=utf-8", "STRING"}) offered.push_back(atom(x, name));

    xcb_set_selection_owner(x, window, clipboard, XCB_CURRENT_TIME);
    auto* owner = xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, clipboard), nullptr);
    const bool owning = owner && owner->owner == window;
    std::free(owner);
    if (!owning) return 1;
    say("owning");

    // Transfers in pieces, by requestor and property.
    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> transfers;
    auto sendPiece = [&](xcb_window_t requestor, xcb_atom_t property, Transfer& transfer) {
        const size_t size = std::min(kPiece, data.size() - transfer.sent);
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, requestor, property, transfer.type, 8, uint32_t(size),
                            data.data() + transfer.sent);
        transfer.sent += size;
        transfer.finished = size == 0;  // the empty piece ends it
        xcb_flush(x);
    };

    while (xcb_generic_event_t* event = xcb_wait_for_event(x)) {
        const int kind = event->response_type & 0x7f;
        if (kind == XCB_SELECTION_CLEAR) return 0;  // another program took the clipboard
        if (kind == XCB_PROPERTY_NOTIFY) {
            auto* changed = reinterpret_cast<xcb_property_notify_event_t*>(event);
            const auto found = transfers.find({changed->window, changed->atom});
            // The requestor read the last piece (deleted the property): the next one.
            if (found != transfers.end() && changed->state == XCB_PROPERTY_DELETE) {
                if (found->second.finished) transfers.erase(found);
                else if (silent) say("silent");
                else {
                    sendPiece(changed->window, changed->atom, found->second);
                    if (leave == "--leave-after-first-piece") return 0;
                    silent = leave == "--silent-after-first-piece";
                }
            }
        } else if (kind == XCB_SELECTION_REQUEST) {
            auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
            const xcb_atom_t property = request->property == XCB_ATOM_NONE ? request->target : request->property;
            say("asked " + nameOf(x, request->target));
            if (silent) {
                say("silent");
            } else if (request->target == targets) {
                std::vector<xcb_atom_t> list = offered;
                list.push_back(targets);
                xcb_change_property(x, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32,
                                    uint32_t(list.size()), list.data());
                notify(x, *request, property);
                if (leave == "--leave-after-targets") return 0;
                silent = leave == "--silent-after-targets";
            } else if (std::find(offered.begin(), offered.end(), request->target) == offered.end()) {
                notify(x, *request, XCB_ATOM_NONE);
            } else if (data.size() <= kPiece) {
                xcb_change_property(x, XCB_PROP_MODE_REPLACE, request->requestor, property, request->target, 8,
                                    uint32_t(data.size()), data.data());
                notify(x, *request, property);
            } else {
                // Announced as INCR with its size; the pieces follow each deletion.
                const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(x, request->requestor, XCB_CW_EVENT_MASK, &mask);
                const uint32_t size = uint32_t(data.size());
                xcb_change_property(x, XCB_PROP_MODE_REPLACE, request->requestor, property, incr, 32, 1, &size);
                transfers[{request->requestor, property}] = Transfer{request->target};
                notify(x, *request, property);
            }
        }
        std::free(event);
    }
    return 0;
}
