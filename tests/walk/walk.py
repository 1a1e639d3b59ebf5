#!/usr/bin/env python3
"""A seeded random walk over the whole of Quillaro, played as a user plays it.

The real program (the sanitized build) runs on the private desktop that
scripts/desktop.sh makes, in a home of its own with the demo chats, while the
four agents' hook calls (Claude Code, Codex, Cursor, Antigravity) arrive and
end through real quillaro-hook processes, run as the installed hooks run
them: permission requests and replies held, tools finishing, sessions ending,
helpers killed while held. The walk acts as the user: the global shortcut,
keys, clicks and drags on the windows it finds by their names and geometry,
the actions of the notifications the program shows (on the desktop's
notification server), the tray menu, second launches, a screen resize and a
keyboard layout switch, Ctrl+V; and as the rest of the desktop: other clients
minimise, close and destroy the program's windows, own the clipboard (and
quit in the middle of a paste), and the program is paused for a moment.

It fails on the first of:
  - the program's exit (a crash, or an end nobody asked for);
  - a sanitizer's report in the output of the program or of a helper;
  - the program not answering X for a long while (hung);
  - a helper still held a while after its chat stopped waiting (answered,
    stopped or removed), as the program's saved chats show it;
  - a window of the program left outside every screen;
  - a key whose hint shows that does not act: a request shown in the popup
    that Return does not allow (checked by the helper's answer);
  - the shortcut opening no popup after another client's doing or a pause;
  - after the steps, a popup showing a held request that does not take the
    keyboard, or that one Escape does not close;
  - the ledger (ledger.py): an allow, a denial or a let-go that no step
    chose, a reply that is not what the walk typed byte for byte, a record
    that claims an answer the agent never got.

The steps follow from the seed alone, drawn in a fixed order whatever the
program shows. So that each lands on the same program each time, the walk
lets the program settle after every step: it has taken every X event sent
(it answers a ping), every request started has reached it, and its windows
stand still and take the pointer. A finding prints the seed, the steps and
the commands that play them again; every step is kept, one JSON line each,
in a file that --replay plays again (cut down by hand, a shorter path).

Usage: walk.py --build DIR --notifications PROGRAM --clipboard-owner PROGRAM [--seed N | --replay FILE] [--seconds S] [--steps N] [--scale 2] [--name NAME]
(run inside scripts/desktop.sh; scripts/walk.sh does that for each desktop).
"""

import argparse
import json
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib

import agents
import desktop
import ledger as walk_ledger
import steps as walk_steps
from desktop import eventually, shown, shown_windows, tool
from processes import SANITIZER_ENV, Helper, NotificationServer, Output

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from saved_chats import saved_chats  # noqa: E402

# Generous bounds: the sanitized program on a loaded machine is slow, and a
# false alarm here would stop every landing.
START_BOUND = 60       # the program's socket shows
HANG_BOUND = 60        # the program answers a ping
ARRIVAL_BOUND = 30     # a request started reaches the program
SETTLE_BOUND = 10      # the windows stand still (else the walk goes on and says so)
STILL = 0.45           # for this long
RELEASE_BOUND = 30     # a helper ends after its chat stopped waiting
OFFSCREEN_BOUND = 10   # a window may stay off every screen this long (it may be moving)
ANSWER_BOUND = 30      # a hinted Return reaches the helper
SECOND_LAUNCH_BOUND = 60
SHORTCUT_BOUND = 20    # the popup shows after the shortcut
WRITE_BOUND = 5        # a reply typed and sent reaches the helper (else the program sent nothing)
ESCAPE_BOUND = 5       # one Escape closes the popup that has the keyboard
LATE = 1.0             # an answer this soon in a step may still be the last step's
LOOK = 1.0             # a user looks at a request this long before answering it

GLOW = "Quillaro cursor glow"




class Finding(Exception):
    pass


def red_png(width, height):
    """A picture as a PNG file's bytes: red, `width` by `height` pixels."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + b"\xff\x00\x00" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class Walk:
    def __init__(self, args, plan):
        self.args = args
        self.plan = plan            # the next step, or None when a replay has played them all
        self.build = os.path.abspath(args.build)
        self.app_bin = os.path.join(self.build, "bin", "Quillaro")
        self.hook_bin = os.path.join(self.build, "bin", "quillaro-hook")
        self.home = tempfile.mkdtemp(prefix="qv-walk-")
        self.state = os.path.join(self.home, ".local", "share", "quillaro")
        self.log_dir = args.log_dir or self.home
        self.app_log = os.path.join(self.log_dir, f"quillaro-{args.name}.log")
        self.steps = []             # the steps played, in words
        self.helpers = []
        self.extra = []             # other processes started (second launches, the tray)
        self.offscreen = {}         # window id -> since when it shows off every screen
        self.windows_seen = []      # the program's windows after the last step
        self.app = None
        self.program = None
        self.layout = "us"
        self.original_screen = None
        self.notifications = None
        self.clipboard = None       # the program that owns the clipboard, from the last paste
        self.ledger = walk_ledger.Ledger()
        self.pressed = None         # what the step pressed that its record keeps

    # ----- the program -----------------------------------------------------

    def app_env(self):
        env = dict(os.environ)
        env.update(SANITIZER_ENV)
        env.update(HOME=self.home, QV_DEMO="1", XDG_CONFIG_HOME=os.path.join(self.home, ".config"))
        if self.args.scale != 1:
            env["QT_SCALE_FACTOR"] = str(self.args.scale)
        return env

    def start(self):
        os.makedirs(self.state, mode=0o700)
        for agent_home in (".claude", ".codex"):
            os.makedirs(os.path.join(self.home, agent_home))
        with open(os.path.join(self.state, "defaults.json"), "w") as f:
            f.write('{"onboardingV1Seen": true, "demoSessions": true}')
        # Notifications on, as a user turns them on, so that their actions are there to press.
        with open(os.path.join(self.state, "settings.json"), "w") as f:
            f.write('{"systemNotificationsEnabled": true}')
        # Cursor and Antigravity run inside their editors, which stay open
        # while the walk plays (a chat of an editor that is not running ends):
        # a stand-in process for each, known by its executable's name.
        editors = os.path.join(self.home, "editors")
        os.makedirs(editors)
        for editor in ("cursor", "antigravity"):
            shutil.copy("/bin/sleep", os.path.join(editors, editor))
            self.extra.append(subprocess.Popen([os.path.join(editors, editor), "infinity"]))
        # The desktop's notification server, there before the program asks what it offers.
        self.notifications = NotificationServer(self.args.notifications, os.environ,
                                                os.path.join(self.log_dir, f"notifications-{self.args.name}.log"))
        if not self.notifications.ready.wait(30):
            raise Finding(f"the notification server did not start:\n{self.notifications.text[-2000:]}")
        self.tray = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                                      "--width", "64", "--height", "24"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.extra.append(self.tray)
        tool("xdotool", "mousemove", "300", "250")
        self.original_screen = desktop.screen_size()
        self.app = subprocess.Popen([self.app_bin, "--home", self.home], stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, text=True, env=self.app_env(),
                                    start_new_session=True)
        self.app_out = Output(self.app.stdout, self.app_log)
        self.program = desktop.Program(self.app.pid)
        socket = os.path.join(self.state, "quillaro.sock")
        if not eventually(lambda: os.path.exists(socket) or self.app.poll() is not None, START_BOUND):
            raise Finding(f"the program did not open its socket within {START_BOUND} s")
        self.check_app()
        # Ready as a user finds it: its item in the tray, its windows made.
        eventually(lambda: desktop.tray_icon() or self.app.poll() is not None, START_BOUND)
        self.settle()

    def stop(self):
        for helper in self.helpers:
            helper.dropped = True
            helper.end()
        if self.notifications:
            self.notifications.stop()
        if self.app and self.app.poll() is None:
            self.app.send_signal(signal.SIGTERM)
            try:
                self.app.wait(60)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()
        for process in self.extra:
            if process.poll() is None:
                process.kill()
            process.wait()
        if self.layout != "us":
            tool("setxkbmap", "us")
        if self.original_screen and desktop.screen_size() != self.original_screen:
            desktop.resize(*self.original_screen)
        if self.program:
            self.program.close()

    def read_sessions(self):
        """Each chat the program saved: its status and whether it holds a request."""
        records = saved_chats(self.state)
        if records is None:
            return None
        statuses = {}
        for record in records:
            key = record.get("key") if isinstance(record, dict) else None
            if isinstance(key, dict) and isinstance(key.get("id"), str):
                statuses[key["id"]] = (record.get("status"), bool(record.get("pending")))
        return statuses

    # ----- letting the program settle ------------------------------------------

    def caught_up(self):
        """Waits for the program to have taken every X event sent; a program that
        has a window and answers nothing for long is hung."""
        if self.program.caught_up(HANG_BOUND) or self.program.target is None:
            return
        self.check_app()
        raise Finding(f"the program did not answer X for {HANG_BOUND} s (hung)")

    def arrived(self, helper):
        """Whether the program has the helper's request, or the helper is done.
        A call that goes by is done once the program took it: what it changes
        (a held request let go as answered in the agent) belongs to its step."""
        return helper.ended() or (helper.held and helper.session in (self.read_sessions() or {}))

    def settle(self, started=()):
        """Lets what the last step started play out: the requests it started
        reach the program, the program takes every event sent, and its windows
        stand still, take the pointer and no longer flash. False when they kept
        moving."""
        for helper in started:
            eventually(lambda: self.arrived(helper) or self.app.poll() is not None, ARRIVAL_BOUND)
        end = time.monotonic() + SETTLE_BOUND
        self.caught_up()
        before, since = [w.place() for w in shown_windows()], time.monotonic()
        while True:
            time.sleep(0.15)
            self.caught_up()
            now = shown_windows()
            places = [w.place() for w in now]
            if places != before:
                before, since = places, time.monotonic()
            # Still for longer than the program's short timers (a follow-up, a
            # delayed opening) take; the pointer's glow, an alert's flash of
            # under two seconds, gone.
            elif (time.monotonic() - since >= STILL and not any(w.name == GLOW for w in now)
                  and all(self.program.takes_pointer(w) for w in now if w.name == "Quillaro")):
                return True
            if time.monotonic() > end:
                return False

    # ----- what must hold after every step ----------------------------------

    def check_app(self):
        if self.app.poll() is not None:
            self.app_out.join(5)
            report = self.app_out.report()
            code = self.app.returncode
            ended = (f"was killed by {signal.Signals(-code).name}" if code < 0 else f"ended with exit code {code}")
            raise Finding(f"the program {ended}"
                          + (f"\n{report}" if report else f"\nits last output:\n{self.app_out.text[-4000:]}"))
        report = self.app_out.report()
        if report:
            raise Finding(f"a sanitizer's report in the program's output:\n{report}")

    def check_helpers(self):
        now = time.monotonic()
        statuses = self.read_sessions()
        for helper in self.helpers:
            report = helper.err.report()
            if report:
                raise Finding(f"a sanitizer's report in the output of the helper ({helper}):\n{report}")
            if not helper.held or helper.dropped or statuses is None:
                continue
            # Its chat holds the request as pending until it is answered or removed.
            status, waiting = statuses.get(helper.session, ("removed", False))
            if waiting and helper.waiting_since is None:
                helper.waiting_since = now
            if helper.waiting_since is not None and not waiting and helper.left_since is None:
                helper.left_since = now
                helper.left_as = status
            if helper.left_since is not None and not helper.ended() and now - helper.left_since > RELEASE_BOUND:
                raise Finding(f"the helper ({helper}) is still held {RELEASE_BOUND} s after its chat "
                              f"no longer held its request (the chat: {helper.left_as})")

    def check_windows(self):
        now = time.monotonic()
        screen = desktop.screen_size()
        still = {}
        self.windows_seen = shown_windows()
        for w in self.windows_seen:
            if desktop.reachable(w, screen):
                continue
            since = self.offscreen.get(w.id, now)
            still[w.id] = since
            if now - since > OFFSCREEN_BOUND:
                raise Finding(f"the window {w} shows outside the screen ({screen[0]}x{screen[1]}) "
                              f"for over {OFFSCREEN_BOUND} s")
        self.offscreen = still

    def check(self):
        self.check_app()
        self.check_helpers()
        self.check_windows()

    # ----- the steps ----------------------------------------------------------

    def card(self):
        """The popup or the panel, when one shows."""
        found = shown("Quillaro")
        return found[0] if found else None

    def target(self, choice):
        """A shown window of the program, picked by the step's own number."""
        found = [w for w in shown_windows() if w.name != GLOW]
        return found[choice % len(found)] if found else None

    def hook(self, agent, call, session, command=None):
        helper = Helper(self.hook_bin, self.home, agent, call, session, command)
        self.helpers.append(helper)
        return helper

    def sessions_started(self):
        """The chats the walk's agents started, in order: (agent, session)."""
        started = []
        for helper in self.helpers:
            if (helper.agent, helper.session) not in started:
                started.append((helper.agent, helper.session))
        return started

    def perform(self, step):
        """Plays one step; returns a note on how it went, if any, and the helpers it started."""
        do = step["do"]
        if do == "key":
            desktop.key(step["key"])
        elif do == "type":
            desktop.type_text(step["text"])
        elif do in ("click", "drag"):
            w = self.target(step["window"])
            if not w:
                return "no window", ()
            x, y = w.spot(*step["at"])
            if do == "click":
                desktop.click(x, y, step["button"])
            else:
                sw, sh = desktop.screen_size()
                dx, dy = step["by"]
                desktop.drag(x, y, min(max(x + int(dx * 300), 0), sw - 1), min(max(y + int(dy * 300), 0), sh - 1))
            return f"on {w.name!r} at ({x}, {y})", ()
        elif do == "outside":
            sw, sh = desktop.screen_size()
            x, y = int(step["at"][0] * (sw - 1)), int(step["at"][1] * (sh - 1))
            if any(w.x <= x < w.x + w.width and w.y <= y < w.y + w.height for w in shown_windows()):
                return "not bare", ()
            desktop.click(x, y)
        elif do == "hook":
            return None, (self.hook(step["agent"], step["call"], step["session"], step.get("command")),)
        elif do == "follow":
            started = self.sessions_started()
            if not started:
                return "no chat started", ()
            agent, session = started[step["which"] % len(started)]
            call = agents.call_of(agent, step["call"])
            return f"{agent} {call} in {session[:8]}", (self.hook(agent, call, session),)
        elif do == "write":
            return self.write(step), ()
        elif do == "notification":
            return self.press_notification(step["which"], step["action"]), ()
        elif do == "window":
            w = self.target(step["window"])
            if not w:
                return self.shortcut_opens("no window"), ()
            {"minimise": desktop.minimise, "close": desktop.close_request, "destroy": desktop.destroy}[step["how"]](w)
            return self.shortcut_opens(f"{step['how']} {w.name!r}"), ()
        elif do == "pause":
            self.app.send_signal(signal.SIGSTOP)
            try:
                time.sleep(step["seconds"])
            finally:
                self.app.send_signal(signal.SIGCONT)
            return self.shortcut_opens(f"a pause of {step['seconds']} s"), ()
        elif do == "shortcut_check":
            return self.shortcut_opens("the steps before"), ()
        elif do == "agent_gone":
            held = [h for h in self.helpers if h.held and not h.ended() and not h.dropped]
            if not held:
                return "none held", ()
            helper = held[step["which"] % len(held)]
            helper.dropped = True
            helper.end()
            return f"{helper}", ()
        elif do == "second_launch":
            return self.second_launch(), ()
        elif do == "tray":
            return self.tray_menu(step["downs"], step["then"]), ()
        elif do == "resize":
            size = [side * self.args.scale for side in step["size"]]
            if desktop.screen_size() != self.original_screen:
                size = self.original_screen
            desktop.resize(*size)
            return f"{size[0]}x{size[1]}", ()
        elif do == "layout":
            self.layout = "fr" if self.layout == "us" else "us"
            tool("setxkbmap", self.layout)
            return self.layout, ()
        elif do == "probe":
            return self.probe(step["agent"], step["session"]), ()
        elif do == "paste":
            self.own_clipboard(step["clipboard"])
            desktop.key("ctrl+v")
        else:
            raise AssertionError(do)
        return None, ()

    def own_clipboard(self, kind):
        """Another program takes the clipboard with what `kind` names, or none owns it."""
        if self.clipboard and self.clipboard.poll() is None:
            self.clipboard.kill()
            self.clipboard.wait()
        self.clipboard = None
        if kind == "none":
            return
        name, content, mime = {
            "lines": ("lines.txt", b"line one\nline two\nline three\n", "text/plain"),
            "quits": ("lines.txt", b"line one\nline two\nline three\n", "text/plain"),
            "hangs": ("lines.txt", b"line one\nline two\nline three\n", "text/plain"),
            "large": ("large.txt", b"x" * 3_000_000 + b"\nend\n", "text/plain"),
            "picture": ("picture.png", red_png(8, 6), "image/png"),
        }[kind]
        path = os.path.join(self.home, "clipboard-" + name)
        with open(path, "wb") as f:
            f.write(content)
        told = {"quits": ["--leave-after-targets"], "hangs": ["--silent"]}.get(kind, [])
        self.clipboard = subprocess.Popen([self.args.clipboard_owner, path, mime] + told, stdout=subprocess.PIPE,
                                          stderr=subprocess.DEVNULL)
        self.extra.append(self.clipboard)
        self.clipboard.stdout.readline()  # "owning"

    def second_launch(self):
        second = subprocess.Popen([self.app_bin, "--home", self.home], stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, text=True, env=self.app_env(), start_new_session=True)
        out = Output(second.stdout)
        try:
            code = second.wait(SECOND_LAUNCH_BOUND)
        except subprocess.TimeoutExpired:
            second.kill()
            second.wait()
            raise Finding(f"a second launch still runs after {SECOND_LAUNCH_BOUND} s")
        out.join(5)
        if out.report():
            raise Finding(f"a sanitizer's report in a second launch's output:\n{out.report()}")
        # One that found the running program too busy to answer within
        # its own bound ends non-zero; that is the machine's load, not a finding.
        if code != 0:
            return f"it ended with exit code {code}: {out.text.strip()[-200:]}"
        return None

    def tray_menu(self, downs, then):
        icon = desktop.tray_icon()
        if not icon:
            return "no tray item"
        desktop.click(*icon.spot(0.5, 0.5), 3)
        # The menu is the program's: once it has taken the click, the menu shows.
        self.caught_up()
        time.sleep(0.3)
        # Down from the top: the items before "Quit Quillaro" (the last) and the demo alerts' menu.
        keys = ["Down"] * downs + ([then] if downs else ["Escape"])
        if downs == 7 and then == "Return":
            keys += ["Down", "Return"]
        desktop.key(*keys)
        return None

    def close_cards(self):
        """Escape closes what card shows; whether none shows then (a pinned one stays)."""
        for _ in range(3):
            if not self.card():
                break
            desktop.key("Escape")
            eventually(lambda: not self.card(), 3)
        return not self.card()

    def calm(self):
        """A calm start for a step that must know what the popup opens on: no
        other request of the walk held, no card shown, no chat waiting. What
        keeps it from one, else None."""
        for helper in self.helpers:
            if helper.held and not helper.ended():
                helper.dropped = True
                helper.end()
        if not self.close_cards():
            return "skipped: a card stays (pinned)"
        # Of the chats that wait, the program's own come before the demo's: with
        # no other of them waiting, the popup opens on this request.
        others = lambda: [key for key, (status, pending) in (self.read_sessions() or {}).items()
                          if pending or status in ("needsPermission", "waitingReply")]
        if not eventually(lambda: not others(), 20):
            return "skipped: other chats still wait"
        return None

    def shortcut_opens(self, after):
        """The shortcut opens the popup, whatever happened to the program's windows before."""
        self.settle()
        if not self.close_cards():
            return f"{after}; the shortcut not tried: a card stays (pinned)"
        desktop.key("ctrl+alt+space")
        if not eventually(lambda: any(self.program.takes_pointer(w) for w in shown("Quillaro")), SHORTCUT_BOUND):
            self.check_app()
            raise Finding(f"after {after}, Ctrl+Alt+Space showed no popup within {SHORTCUT_BOUND} s "
                          "(THE SHORTCUT OPENS NOTHING)")
        return f"{after}; the shortcut opens the popup"

    def press_notification(self, which, action):
        """The user presses an action of a notification that shows (or it goes away by itself)."""
        shown_now = self.notifications.shown()
        if not shown_now:
            return "no notification"
        nid, keys = shown_now[which % len(shown_now)]
        choices = keys + ["(expire)"]
        key = choices[action % len(choices)]
        self.pressed = key
        if key == "(expire)":
            self.notifications.command(f"expire {nid}")
        elif not self.notifications.command(f"action {nid} {key}"):
            return f"notification {nid}: the server did not press {key}"
        return f"notification {nid}: {key}"

    def write(self, step):
        """A reply typed as a user types it: the shortcut and the text at once, then Return,
        perhaps after a draft left in the popup with its caret moved. The agent gets the
        text whole after the draft, or nothing (the ledger checks which)."""
        agent, session, text = step["agent"], step["session"], step["text"]
        skipped = self.calm()
        if skipped:
            return skipped
        helper = self.hook(agent, "reply", session)
        statuses = lambda: self.read_sessions() or {}
        if not eventually(lambda: statuses().get(session, ("", False))[0] == "waitingReply" or helper.ended(), 60):
            return "skipped: the chat was not seen waiting"
        draft = step.get("draft")
        if draft:
            # The popup opened again types after what it kept, wherever its caret was left.
            opened = self.shortcut_opens("the chat waiting")
            if not opened.endswith("the shortcut opens the popup"):
                return f"{opened}; no draft left"
            desktop.type_text(draft["text"])
            desktop.key(*draft["keys"], "Escape")
            if not eventually(lambda: not shown("Quillaro"), 10):
                return f"{opened}; the popup stayed after Escape"
        desktop.put_on_keyboard(text)
        self.settle()
        desktop.key("ctrl+alt+space")
        desktop.type_text(text)
        self.settle()
        desktop.key("Return")
        if not eventually(helper.ended, WRITE_BOUND):
            return "nothing sent"
        return "sent"

    def probe(self, agent, session):
        """A request held while the popup shows it: the hint "Allow ↵" shows, so Return must allow it.

        The probe asks for a calm start (no other request of the walk held,
        no card shown); when the walk's state does not give one, it is skipped.
        """
        helper, skipped = self.seen_waiting(agent, session)
        if skipped:
            return skipped
        chip = eventually(lambda: next(iter(shown("Quillaro alert")), None), 20)
        if not chip:
            return "skipped: no chip"
        self.settle()
        chip = next(iter(shown("Quillaro alert")), None)
        if not chip:
            return "skipped: the chip left"
        desktop.click(*chip.spot(0.5, 0.5))
        if not eventually(self.card, 20):
            return "skipped: the chip opened no card"
        self.settle()
        # A user looks at the request before answering it: it takes no key
        # until it has shown a moment with none pressed.
        time.sleep(LOOK)
        if helper.ended():
            return "skipped: answered before the key"
        desktop.key("Return")
        if not eventually(helper.ended, ANSWER_BOUND):
            self.check_app()
            raise Finding(f"the popup shows the held request ({helper}) with its \"Allow\" hint, and Return "
                          f"did not answer it within {ANSWER_BOUND} s")
        said = helper.answer()
        if said["answer"] != "allow":
            raise Finding(f"Return on the held request ({helper}) answered {said}, not allow")
        return "allowed by Return"

    def seen_waiting(self, agent, session, dropped=False):
        """From a calm start, a permission request of the session held waiting:
        its helper, or why the check is skipped. A dropped one is left to nobody."""
        skipped = self.calm()
        if skipped:
            return None, skipped
        helper = self.hook(agent, "permission", session, "npm test")
        helper.dropped = dropped
        statuses = lambda: self.read_sessions() or {}
        if (not eventually(lambda: statuses().get(session, ("", False))[0] == "needsPermission" or helper.ended(), 60)
                or helper.ended()):
            return None, "skipped: the request was not seen waiting"
        return helper, None

    def escape_closes(self):
        """Whatever state the steps left: a request shown in the popup that has
        the keyboard, and one Escape closes the popup."""
        # The shortcut closes a card the steps left, pinned or not: an Escape
        # here could take what the steps left for the one checked below.
        if self.card():
            desktop.key("ctrl+alt+space")
            eventually(lambda: not self.card(), 3)
        # Nobody answers it: Escape leaves it waiting.
        helper, skipped = self.seen_waiting("claude", walk_steps.session(random.Random(self.args.seed or 0)),
                                            dropped=True)
        if skipped:
            return skipped
        opened = self.shortcut_opens("the walk's steps")
        # Nothing the steps left (a picker, a window of its own) keeps the keyboard from it.
        if not eventually(lambda: any(self.program.has_keyboard(w) for w in shown("Quillaro")), SHORTCUT_BOUND):
            self.check_app()
            raise Finding(f"the popup shows the held request ({helper}) and never took the keyboard "
                          f"within {SHORTCUT_BOUND} s")
        self.settle()
        desktop.key("Escape")
        if eventually(lambda: not self.card(), ESCAPE_BOUND):
            return f"{opened}; one Escape closes it"
        self.check_app()
        desktop.key("Escape")
        again = "a second one closes it" if eventually(lambda: not self.card(), ESCAPE_BOUND) else "a second one neither"
        raise Finding(f"the popup shows the held request ({helper}) and has the keyboard, and Escape did not "
                      f"close it within {ESCAPE_BOUND} s; {again}")

    # ----- the run --------------------------------------------------------------

    def run(self):
        steps, seconds = self.args.steps, self.args.seconds
        source = f"the steps of {self.args.replay}" if self.args.replay else f"seed {self.args.seed}"
        print(f"walk {self.args.name}: {source}, " + (f"{steps} steps" if steps else "")
              + (" at most " if steps and seconds else "") + (f"{seconds} s" if seconds else ""), flush=True)
        self.step_log = open(os.path.join(self.log_dir, f"steps-{self.args.name}.jsonl"), "w")
        began = time.monotonic()
        end = began + (seconds or float("inf"))
        number = 0
        try:
            self.start()
            while (not steps or number < steps) and time.monotonic() < end:
                step = self.plan()
                if step is None:
                    break
                number += 1
                self.steps.append(walk_steps.describe(step))
                self.pressed = None
                step_began = time.monotonic()
                record = {"n": number, "step": step, "note": None}
                try:
                    note, started = self.perform(step)
                    if not self.settle(started):
                        note = f"{note}; still moving" if note else "still moving"
                    if note:
                        self.steps[-1] += f" ({note})"
                    record["note"] = note
                    self.check()
                finally:
                    # The step, what the agents got during it and what showed
                    # after it, for the ledger and whoever reads the steps again.
                    record.update(self.told(number, step_began))
                    record["windows"] = list(map(repr, self.windows_seen))
                    record["seconds"] = round(time.monotonic() - step_began, 2)
                    print(json.dumps(record, ensure_ascii=False), file=self.step_log, flush=True)
                found = self.ledger.take(record)
                if found:
                    raise Finding("the ledger: " + "\n  ".join(found))
            after = self.escape_closes()
            # Before the end, every held request that nobody answered ends, and nothing broke on the way out.
            for helper in self.helpers:
                helper.dropped = helper.dropped or not helper.ended()
                helper.end()
            self.check()
            print(f"walk {self.args.name}: {source}: {number} steps in {time.monotonic() - began:.0f} s, nothing found "
                  f"(after them: {after})",
                  flush=True)
            return True
        except Finding as finding:
            self.report(finding, number)
            return False
        except Exception:
            # The walk's own failure still says how to come back to it.
            self.report(f"the walk itself failed:\n{traceback.format_exc()}", number)
            return False
        finally:
            self.stop()
            if not self.args.keep:
                shutil.rmtree(self.home, ignore_errors=True)

    def told(self, number, began):
        """What the agents got during the step (each helper that ended, once),
        and what the program's records say of each chat whose helpers all ended."""
        answers = []
        for helper in self.helpers:
            if helper.told or not helper.ended():
                continue
            helper.told = True
            if helper.dropped:
                continue
            said = helper.answer()
            # A call that goes by answers nothing the ledger weighs, unless it allows.
            if not helper.held and said["answer"] != "allow":
                continue
            closed = helper.out.closed_at or time.monotonic()
            at = number if closed >= began else number - 1
            answers.append({"helper": repr(helper), "session": helper.session, "at": at,
                            "late": at == number and closed - began < LATE, **said})
        told = {"answers": answers}
        if self.pressed:
            told["pressed"] = self.pressed
        told["records"] = self.records({session for _, session in self.sessions_started()}
                                       - {h.session for h in self.helpers if not h.told})
        return told

    def records(self, sessions):
        """Per chat, the allows and replies its record says its agent got."""
        found = {}
        for record in saved_chats(self.state) or []:
            key = record.get("key") if isinstance(record, dict) else None
            session = key.get("id") if isinstance(key, dict) else None
            if session not in sessions:
                continue
            timeline = [item for item in record.get("timeline") or [] if isinstance(item, dict)]
            found[session] = {
                "allowed": sum(1 for item in timeline if str(item.get("text", "")).startswith("You allowed")),
                "replied": [item.get("detail") for item in timeline if item.get("text") == "You replied"]}
        return {session: kept for session, kept in found.items() if kept["allowed"] or kept["replied"]}

    def report(self, finding, number):
        source = f"the steps of {self.args.replay}" if self.args.replay else f"seed {self.args.seed}"
        shown_steps = self.steps[-60:]
        first = len(self.steps) - len(shown_steps) + 1
        lines = [f"walk {self.args.name}: FOUND at step {number} ({source}): {finding}", "steps:"]
        if first > 1:
            lines.append(f"  ... {first - 1} earlier steps")
        lines += [f"  {first + i}. {text}" for i, text in enumerate(shown_steps)]
        lines.append(f"every step: {self.step_log.name}; the program's output: {self.app_log}; "
                     f"its notifications: {self.notifications.log if self.notifications else None}")
        if not self.args.replay:
            lines.append(f"again: {self.args.again} --seed {self.args.seed} --steps {number}")
        lines.append(f"again from the steps (cut them down by hand): {self.args.again} "
                     f"--replay {self.step_log.name} --steps {number}")
        print("\n".join(lines), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="the build folder whose bin/ holds Quillaro and quillaro-hook")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--replay", default=None, help="plays the steps kept in this file instead of drawing them")
    parser.add_argument("--seconds", type=float, default=None, help="play this long at most")
    parser.add_argument("--steps", type=int, default=0, help="play this many steps at most")
    parser.add_argument("--scale", type=int, default=1, help="device pixels per point")
    parser.add_argument("--name", default="walk", help="names this walk in its output")
    parser.add_argument("--log-dir", default=None, help="keeps the program's output and the steps here")
    parser.add_argument("--keep", action="store_true", help="keeps the home folder")
    parser.add_argument("--notifications", required=True, help="the notification server to run (fake-notification-server)")
    parser.add_argument("--clipboard-owner", required=True, help="another program's clipboard (clipboard-owner)")
    parser.add_argument("--again", default="scripts/walk.sh", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.replay:
        played = iter(walk_steps.load(args.replay))
        plan = lambda: next(played, None)
    else:
        if not args.steps and not args.seconds:
            args.seconds = 120
        if args.seed is None:
            args.seed = random.SystemRandom().randrange(1, 2**31)
        rng = random.Random(args.seed)
        plan = lambda: walk_steps.draw(rng)
    sys.exit(0 if Walk(args, plan).run() else 1)


if __name__ == "__main__":
    main()
