"""The private desktop as the walk sees and touches it: the program's windows
by their names and geometry, the screen, the user's keys and pointer (xdotool),
what other clients do to the program's windows, and a ping that the program
answers once it has handled every X event sent before it."""

import re
import select
import subprocess
import time

from Xlib import X, display as xdisplay, error as xerror
from Xlib.ext import shape
from Xlib.protocol import event as xevent


def tool(*argv, timeout=20):
    """A tool's output; its complaints (a window gone meanwhile) are dropped."""
    try:
        return subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                              timeout=timeout).stdout
    except subprocess.TimeoutExpired:
        return ""


def eventually(condition, seconds, step=0.1):
    end = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > end:
            return value
        time.sleep(step)


class Window:
    def __init__(self, wid, name, x, y, width, height):
        self.id, self.name, self.x, self.y, self.width, self.height = wid, name, x, y, width, height

    def spot(self, fx, fy):
        return int(self.x + fx * (self.width - 1)), int(self.y + fy * (self.height - 1))

    def place(self):
        return self.name, self.x, self.y, self.width, self.height

    def __repr__(self):
        return f"{self.name!r} {self.width}x{self.height}+{self.x}+{self.y}"


class _Windows:
    """The desktop's windows as X holds them, asked in this process: a tool
    started for each question would take most of the walk's time."""

    def __init__(self):
        self.x = xdisplay.Display()
        # A window destroyed meanwhile (often by the walk itself) is no error of the walk's.
        self.x.set_error_handler(lambda *_: None)
        self.root = self.x.screen().root
        self.atoms = {name: self.x.intern_atom(name) for name in
                      ("_NET_CLIENT_LIST", "_NET_WM_NAME", "UTF8_STRING", "_GTK_FRAME_EXTENTS",
                       "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_POPUP_MENU")}

    def name(self, w):
        named = w.get_full_property(self.atoms["_NET_WM_NAME"], self.atoms["UTF8_STRING"])
        if named:
            return named.value.decode("utf-8", "replace") if isinstance(named.value, bytes) else str(named.value)
        return w.get_wm_name() or ""

    def shown(self, prefix):
        """The viewable windows, made by the window manager's clients or beside
        it, whose names begin with `prefix`: where each card shows, within any
        margin it keeps for a shadow."""
        listed = self.root.get_full_property(self.atoms["_NET_CLIENT_LIST"], X.AnyPropertyType)
        candidates = set(listed.value if listed else []) | {w.id for w in self.root.query_tree().children}
        found = []
        for wid in candidates:
            w = self.x.create_resource_object("window", wid)
            try:
                name = self.name(w)
                if not name.startswith(prefix) or w.get_attributes().map_state != X.IsViewable:
                    continue
                size = w.get_geometry()
                at = self.root.translate_coords(w, 0, 0)
                x, y, width, height = at.x, at.y, size.width, size.height
                extents = w.get_full_property(self.atoms["_GTK_FRAME_EXTENTS"], X.AnyPropertyType)
            except xerror.XError:
                continue  # gone meanwhile
            if extents and len(extents.value) == 4:
                left, right, top, bottom = extents.value
                x, y, width, height = x + left, y + top, width - left - right, height - top - bottom
            found.append(Window(str(wid), name, x, y, width, height))
        return found

    def desktop_menu(self):
        """Whether a menu of the desktop's own shows (not the program's: its
        windows name their class)."""
        for w in self.root.query_tree().children:
            try:
                if w.get_attributes().map_state != X.IsViewable or w.get_wm_class():
                    continue
                kind = w.get_full_property(self.atoms["_NET_WM_WINDOW_TYPE"], X.AnyPropertyType)
            except xerror.XError:
                continue  # gone meanwhile
            if kind and self.atoms["_NET_WM_WINDOW_TYPE_POPUP_MENU"] in kind.value:
                return True
        return False

    @staticmethod
    def shared():
        global _windows
        if _windows is None:
            _windows = _Windows()
        return _windows


_windows = None


def shown_windows():
    """The program's visible windows (by their names, which all begin with "Quillaro"),
    in an order that does not depend on when each was made."""
    return sorted(_Windows.shared().shown("Quillaro"), key=Window.place)


def shown(name):
    return [w for w in shown_windows() if w.name == name]


def screen_size():
    parts = tool("xdotool", "getdisplaygeometry").split()
    return (int(parts[0]), int(parts[1])) if len(parts) == 2 else (0, 0)


def reachable(w, screen):
    """Whether enough of the window shows on the screen to take a click."""
    sw, sh = screen
    across = min(w.x + w.width, sw) - max(w.x, 0)
    down = min(w.y + w.height, sh) - max(w.y, 0)
    return across >= min(8, w.width) and down >= min(8, w.height)


def key(*keys):
    tool("xdotool", "key", "--delay", "30", *keys)


def keysym(char):
    """X's keysym for a character: Latin-1 ones are their own code, the rest Unicode's."""
    code = ord(char)
    return code if 0x20 <= code <= 0xFF else 0x01000000 + code


def put_on_keyboard(text):
    """Gives each character of `text` that the layout lacks a key of its own, as
    a keyboard of the user's language has. Left to xdotool, such a character is
    put on a spare key for its press and taken off after; while the shortcut's
    grab holds the keyboard still, the press then arrives after the key was
    taken off again, and no program could read what it was."""
    x = _Windows.shared().x
    first = x.display.info.min_keycode
    rows = x.get_keyboard_mapping(first, x.display.info.max_keycode - first + 1)
    present = {sym for row in rows for sym in row if sym}
    spare = [first + i for i, row in enumerate(rows) if not any(row)]
    for sym in sorted({keysym(c) for c in text} - present):
        x.change_keyboard_mapping(spare.pop(), [(sym, sym)])
    x.sync()


def type_text(text):
    put_on_keyboard(text)
    tool("xdotool", "type", "--delay", "20", text)


def click(x, y, button=1):
    tool("xdotool", "mousemove", str(x), str(y), "click", str(button))
    # Another button, where it reaches the desktop (a card's shadow lets it
    # through), opens the window manager's menu, which holds the keyboard
    # from every program's shortcut: the user closes it with Escape.
    if button != 1 and eventually(_Windows.shared().desktop_menu, 0.5, 0.05):
        key("Escape")
        eventually(lambda: not _Windows.shared().desktop_menu(), 3)


def drag(x, y, to_x, to_y):
    tool("xdotool", "mousemove", str(x), str(y), "mousedown", "1")
    for i in range(1, 6):
        tool("xdotool", "mousemove", str(x + (to_x - x) * i // 5), str(y + (to_y - y) * i // 5))
        time.sleep(0.03)
    tool("xdotool", "mouseup", "1")


def minimise(w):
    """The window manager iconifies the window, as its minimise button does."""
    tool("xdotool", "windowminimize", w.id)


def close_request(w):
    """Asks the window manager to close the window, as its close button does."""
    windows = _Windows.shared()
    message = xevent.ClientMessage(window=windows.x.create_resource_object("window", int(w.id)),
                                   client_type=windows.x.intern_atom("_NET_CLOSE_WINDOW"),
                                   data=(32, [X.CurrentTime, 2, 0, 0, 0]))
    windows.root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    windows.x.sync()


def destroy(w):
    """Another client destroys the window (XDestroyWindow on its own connection)."""
    tool("xdotool", "windowclose", w.id)


def resize(width, height):
    mode = f"{width}x{height}"
    output = next((line.split()[0] for line in tool("xrandr").splitlines() if " connected" in line), "screen")
    if mode not in tool("xrandr"):
        tool("xrandr", "--newmode", mode, "0", str(width), "0", "0", "0", str(height), "0", "0", "0")
        tool("xrandr", "--addmode", output, mode)
    tool("xrandr", "--output", output, "--mode", mode)


def tray_icon():
    """The tray item: the program's window docked in trayer's panel at the screen's top right."""
    for wid in tool("xdotool", "search", "--onlyvisible", "--class", "trayer").split():
        # A docked window's line: 0x600006 "Quillaro": ("Quillaro" "Quillaro")  22x22+0+0  +1417+1
        for line in tool("xwininfo", "-tree", "-id", wid).splitlines():
            match = re.match(r'\s*(0x[0-9a-f]+) "Quillaro": .* (\d+)x(\d+)[+-]\d+[+-]\d+\s+\+(-?\d+)\+(-?\d+)$', line)
            if match:
                width, height, x, y = map(int, match.groups()[1:])
                return Window(str(int(match[1], 16)), "tray", x, y, width, height)
    return None


class Program:
    """The program's side of the X connection: whether it has caught up with
    the X events sent to it, and whether a window of it takes the pointer."""

    def __init__(self, pid):
        self.pid = pid
        self.x = xdisplay.Display()
        self.x.set_error_handler(lambda *_: None)
        self.root = self.x.screen().root
        # The program answers a ping by sending it to the root window, to
        # those that listen for the root's own changes.
        self.root.change_attributes(event_mask=X.StructureNotifyMask)
        self.protocols = self.x.intern_atom("WM_PROTOCOLS")
        self.ping_atom = self.x.intern_atom("_NET_WM_PING")
        self.pings = 0
        self.target = None

    def close(self):
        self.x.close()

    def _window(self):
        """A window of the program that answers pings (not its client leader, which only names it)."""
        if self.target is None:
            for wid in map(int, tool("xdotool", "search", "--pid", str(self.pid)).split()):
                try:
                    protocols = self.x.create_resource_object("window", wid).get_wm_protocols() or []
                except xerror.XError:
                    continue
                if self.ping_atom in protocols:
                    self.target = wid
                    break
        return self.target

    def _exists(self, wid):
        """Whether the window still exists (a round trip: what came before it has arrived)."""
        try:
            self.x.create_resource_object("window", wid).get_geometry()
            return True
        except xerror.XError:
            return False

    def caught_up(self, seconds):
        """Whether the program answers a ping within the time: it handles X's
        events in order, so by then it has taken every key and click sent
        before. Also False when it has no window yet."""
        wid = self._window()
        if wid is None:
            return False
        self.pings += 1
        serial = self.pings
        target = self.x.create_resource_object("window", wid)
        message = xevent.ClientMessage(window=target, client_type=self.protocols,
                                       data=(32, [self.ping_atom, serial, wid, 0, 0]))
        target.send_event(message, event_mask=0)
        self.x.flush()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while self.x.pending_events():
                e = self.x.next_event()
                # A sent event's type carries the bit that says it was sent.
                if (e.type & 0x7f == X.ClientMessage and e.client_type == self.protocols
                        and list(e.data[1][:2]) == [self.ping_atom, serial]):
                    return True
            # A window gone before the ping, or destroyed by the program while
            # the ping waited for it, never answers: ask another.
            if not self._exists(wid):
                self.target = None
                return self.caught_up(max(0.0, end - time.monotonic()))
            select.select([self.x.fileno()], [], [], 0.05)
        return False

    def has_keyboard(self, w):
        """Whether the window has the keyboard."""
        try:
            return self.x.get_input_focus().focus.id == int(w.id)
        except (xerror.XError, AttributeError):
            return False

    def takes_pointer(self, w):
        """Whether the window takes clicks: a card lets them through while it opens (an empty input shape)."""
        try:
            reply = self.x.create_resource_object("window", int(w.id)).shape_get_rectangles(shape.SK.Input)
            return len(reply.rectangles) > 0
        except xerror.XError:
            return False
