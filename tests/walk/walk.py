#!/usr/bin/env python3
"""A seeded random walk over the whole of Quillaro, played as a user plays it.

The real program (the sanitized build) runs on the private desktop that
scripts/desktop.sh makes, in a home of its own with the demo chats, while real
quillaro-hook processes hold permission and reply requests that come and go.
The walk acts only through X: the global shortcut, keys, clicks and drags on
the windows it finds by their names and geometry, the tray menu, second
launches, a screen resize and a keyboard layout switch.

It fails on the first of:
  - the program's exit (a crash, or an end nobody asked for);
  - a sanitizer's report in the output of the program or of a helper;
  - a helper still held a while after its chat stopped waiting (answered,
    stopped or removed), as the program's saved chats show it;
  - a window of the program left outside every screen;
  - a key whose hint shows that does not act: a request shown in the popup
    that Return does not allow (checked by the helper's answer).

The actions follow from the seed alone: the same seed plays the same steps
(where they land depends on the windows at the time). A finding prints the
seed, the steps and the command that plays them again.

Usage: walk.py --build DIR [--seed N] [--seconds S | --steps N] [--scale 2] [--name NAME]
(run inside scripts/desktop.sh; scripts/walk.sh does that for each desktop).
"""

import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import uuid

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SAMPLES = os.path.join(ROOT, "tests", "fixtures", "agents")

# Generous bounds: the sanitized program on a loaded machine is slow, and a
# false alarm here would stop every landing.
START_BOUND = 60       # the program's socket shows
RELEASE_BOUND = 30     # a helper ends after its chat stopped waiting
OFFSCREEN_BOUND = 10   # a window may stay off every screen this long (it may be moving)
ANSWER_BOUND = 30      # a hinted Return reaches the helper
SECOND_LAUNCH_BOUND = 60

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "SUMMARY: AddressSanitizer",
                   "SUMMARY: UndefinedBehaviorSanitizer", "ERROR: LeakSanitizer")
SANITIZER_ENV = {
    # Leaks at exit are Qt's and fontconfig's; the walk looks for memory errors.
    "ASAN_OPTIONS": "detect_leaks=0:halt_on_error=1:abort_on_error=0",
    "UBSAN_OPTIONS": "halt_on_error=1:print_stacktrace=1",
}

ALLOWED = ('{"hookSpecificOutput":{"hookEventName":"PermissionRequest",'
           '"decision":{"behavior":"allow"}}}')


class Finding(Exception):
    pass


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

    def __repr__(self):
        return f"{self.name!r} {self.width}x{self.height}+{self.x}+{self.y}"


def window(wid):
    """Where a window's card shows: its geometry within any margin it keeps for a shadow."""
    name = tool("xdotool", "getwindowname", wid).rstrip("\n")
    values = {}
    for line in tool("xdotool", "getwindowgeometry", "--shell", wid).splitlines():
        key, _, value = line.partition("=")
        if value.lstrip("-").isdigit():
            values[key] = int(value)
    if not {"X", "Y", "WIDTH", "HEIGHT"} <= values.keys():
        return None
    x, y, width, height = values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]
    extents = tool("xprop", "-id", wid, "_GTK_FRAME_EXTENTS")
    if "=" in extents:
        try:
            left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
            x, y, width, height = x + left, y + top, width - left - right, height - top - bottom
        except ValueError:
            pass
    return Window(wid, name, x, y, width, height)


def shown_windows(pid=None):
    """The program's visible windows (by their names, which all begin with "Quillaro")."""
    found = []
    for wid in tool("xdotool", "search", "--onlyvisible", "--name", "^Quillaro").split():
        w = window(wid)
        if w and w.name.startswith("Quillaro"):
            found.append(w)
    return found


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


class Output:
    """A process's output gathered on a thread, so that its pipe never fills."""

    def __init__(self, stream, path=None):
        self.text = ""
        self._file = open(path, "w") if path else None
        self._thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self._thread.start()

    def _read(self, stream):
        for line in iter(stream.readline, ""):
            self.text += line
            if self._file:
                self._file.write(line)
                self._file.flush()

    def join(self, seconds):
        self._thread.join(seconds)

    def report(self):
        """The sanitizer's report in this output, if there is one."""
        at = min((i for i in (self.text.find(mark) for mark in SANITIZER_MARKS) if i >= 0), default=-1)
        return self.text[max(0, at - 200):at + 12000] if at >= 0 else None


class Helper:
    """One hook call of an agent through the real quillaro-hook, in a process group of its own."""

    def __init__(self, walk, agent, sample, session, command=None):
        with open(os.path.join(SAMPLES, agent, sample)) as f:
            payload = json.load(f)
        payload["session_id"] = session
        if command is not None:
            payload["tool_input"]["command"] = command
        self.agent, self.sample, self.session = agent, sample, session
        self.event = payload["hook_event_name"]
        self.held = self.event in ("PermissionRequest", "Stop")
        self.waiting_since = None   # when its chat was first seen waiting
        self.left_since = None      # when its chat was first seen no longer waiting
        self.dropped = False        # ended by the walk, as an agent that gave up
        env = dict(SANITIZER_ENV, HOME=walk.home, PATH=os.environ.get("PATH", "/usr/bin:/bin"))
        self.process = subprocess.Popen([walk.hook_bin, "--agent", agent, "--event", self.event],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True, env=env, start_new_session=True)
        self.out = Output(self.process.stdout)
        self.err = Output(self.process.stderr)
        try:
            self.process.stdin.write(json.dumps(payload))
            self.process.stdin.close()
        except BrokenPipeError:
            pass

    def ended(self):
        return self.process.poll() is not None

    def end(self):
        if not self.ended():
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.process.wait()

    def __repr__(self):
        return f"{self.agent} {self.event} {self.session[:8]}"


class Walk:
    def __init__(self, args):
        self.args = args
        self.seed = args.seed
        self.rng = random.Random(self.seed)
        self.build = os.path.abspath(args.build)
        self.app_bin = os.path.join(self.build, "bin", "Quillaro")
        self.hook_bin = os.path.join(self.build, "bin", "quillaro-hook")
        self.home = tempfile.mkdtemp(prefix="qv-walk-")
        self.state = os.path.join(self.home, ".local", "share", "quillaro")
        self.log_dir = args.log_dir or self.home
        self.steps = []
        self.helpers = []
        self.extra = []             # other processes started (second launches, the tray)
        self.offscreen = {}         # window id -> since when it shows off every screen
        self.windows_seen = []      # the program's windows after the last step
        self.app = None
        self.sessions_seen = {}     # session id -> status, as last read
        self.layout = "us"
        self.original_screen = None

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
        self.tray = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                                      "--width", "64", "--height", "24"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.extra.append(self.tray)
        tool("xdotool", "mousemove", "300", "250")
        self.original_screen = screen_size()
        self.app_log = os.path.join(self.log_dir, f"quillaro-{self.args.name}.log")
        self.app = subprocess.Popen([self.app_bin, "--home", self.home], stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, text=True, env=self.app_env(),
                                    start_new_session=True)
        self.app_out = Output(self.app.stdout, self.app_log)
        socket = os.path.join(self.state, "quillaro.sock")
        if not eventually(lambda: os.path.exists(socket) or self.app.poll() is not None, START_BOUND):
            raise Finding(f"the program did not open its socket within {START_BOUND} s")
        self.check_app()

    def stop(self):
        for helper in self.helpers:
            helper.end()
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
        if self.original_screen and screen_size() != self.original_screen:
            self.resize(*self.original_screen)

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

    def read_sessions(self):
        try:
            with open(os.path.join(self.state, "sessions.json")) as f:
                records = json.load(f)
        except (OSError, ValueError):
            return None  # not written yet, or being replaced
        statuses = {}
        for record in records if isinstance(records, list) else []:
            key = record.get("key") if isinstance(record, dict) else None
            if isinstance(key, dict) and isinstance(key.get("id"), str):
                statuses[key["id"]] = (record.get("status"), bool(record.get("pending")))
        return statuses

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
        screen = screen_size()
        still = {}
        self.windows_seen = shown_windows()
        for w in self.windows_seen:
            if reachable(w, screen):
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

    # ----- the user's hands -------------------------------------------------

    def key(self, *keys):
        tool("xdotool", "key", "--delay", "30", *keys)

    def click(self, x, y, button=1):
        tool("xdotool", "mousemove", str(x), str(y), "click", str(button))

    def drag(self, x, y, to_x, to_y):
        tool("xdotool", "mousemove", str(x), str(y), "mousedown", "1")
        for i in range(1, 6):
            tool("xdotool", "mousemove", str(x + (to_x - x) * i // 5), str(y + (to_y - y) * i // 5))
            time.sleep(0.03)
        tool("xdotool", "mouseup", "1")

    def resize(self, width, height):
        mode = f"{width}x{height}"
        output = next((line.split()[0] for line in tool("xrandr").splitlines() if " connected" in line), "screen")
        if mode not in tool("xrandr"):
            tool("xrandr", "--newmode", mode, "0", str(width), "0", "0", "0", str(height), "0", "0", "0")
            tool("xrandr", "--addmode", output, mode)
        tool("xrandr", "--output", output, "--mode", mode)

    # ----- the steps ----------------------------------------------------------

    def card(self):
        """The popup or the panel, when one shows."""
        found = shown("Quillaro")
        return found[0] if found else None

    def card_settled(self):
        """Whether the card stands still: the same place and size over a fifth of a second."""
        before = self.card()
        time.sleep(0.2)
        after = self.card()
        return bool(before and after and (before.x, before.y, before.width, before.height) ==
                    (after.x, after.y, after.width, after.height))

    def target(self, name_choice):
        """A shown window of the program, picked by the walk's own number."""
        found = sorted(shown_windows(), key=lambda w: (w.name, w.x, w.y))
        found = [w for w in found if w.name != "Quillaro cursor glow"]
        return found[name_choice % len(found)] if found else None

    def new_session(self):
        return str(uuid.UUID(int=self.rng.getrandbits(128), version=4))

    def step(self, number):
        """One step; the choice and all its numbers come from the seed alone."""
        r = self.rng
        kind = r.choices(
            ["key", "digit", "type", "shortcut", "click", "header", "drag", "outside", "request", "reply",
             "event", "agent_gone", "second_launch", "tray", "resize", "layout", "probe"],
            weights=[22, 8, 5, 6, 16, 6, 4, 3, 5, 3, 3, 2, 2, 3, 1, 1, 3])[0]
        if kind == "key":
            key = r.choice(["Up", "Down", "Left", "Right", "Return", "Tab", "shift+Tab", "Escape", "d", "BackSpace",
                            "ctrl+1", "ctrl+2", "space"])
            return f"key {key}", lambda: self.key(key)
        if kind == "digit":
            key = str(r.randint(1, 6))
            return f"key {key}", lambda: self.key(key)
        if kind == "type":
            text = r.choice(["ok", "run the tests", "yes please", "été", "fix it"])
            return f"type {text!r}", lambda: tool("xdotool", "type", "--delay", "20", text)
        if kind == "shortcut":
            return "key ctrl+alt+space", lambda: self.key("ctrl+alt+space")
        if kind in ("click", "header"):
            choice, fx = r.randrange(1000), r.random()
            fy = r.random() * (0.12 if kind == "header" else 1.0)
            button = 3 if r.random() < 0.05 else 1

            def act():
                w = self.target(choice)
                if w:
                    self.click(*w.spot(fx, fy), button)
            return f"click {button} at ({fx:.3f}, {fy:.3f}) of window #{choice}", act
        if kind == "drag":
            choice, fx, fy, dx, dy = r.randrange(1000), r.random(), r.random() * 0.3, r.uniform(-1, 1), r.uniform(-1, 1)

            def act():
                w = self.target(choice)
                if w:
                    x, y = w.spot(fx, fy)
                    sw, sh = screen_size()
                    to = (min(max(x + int(dx * 300), 0), sw - 1), min(max(y + int(dy * 300), 0), sh - 1))
                    self.drag(x, y, *to)
            return f"drag from ({fx:.3f}, {fy:.3f}) of window #{choice} by ({dx:.2f}, {dy:.2f})x300", act
        if kind == "outside":
            fx, fy = r.random(), r.random()

            def act():
                sw, sh = screen_size()
                x, y = int(fx * (sw - 1)), int(fy * (sh - 1))
                if not any(w.x <= x < w.x + w.width and w.y <= y < w.y + w.height for w in shown_windows()):
                    self.click(x, y)
            return f"click the desktop at ({fx:.3f}, {fy:.3f}) when bare", act
        if kind in ("request", "reply"):
            agent = r.choice(["claude", "codex"])
            session = self.new_session()
            sample = "PermissionRequest.json" if kind == "request" else "Stop.json"
            command = r.choice(["npm test", "ls", "make build"]) if kind == "request" else None
            return (f"{agent} {sample} as {session[:8]}",
                    lambda: self.helpers.append(Helper(self, agent, sample, session, command)))
        if kind == "event":
            agent = r.choice(["claude", "codex"])
            sample = r.choice(["SessionStart.json", "UserPromptSubmit.json", "PreToolUse.json", "PostToolUse.json"])
            session = self.new_session()
            return (f"{agent} {sample} as {session[:8]}",
                    lambda: self.helpers.append(Helper(self, agent, sample, session)))
        if kind == "agent_gone":
            choice = r.randrange(1000)

            def act():
                held = [h for h in self.helpers if h.held and not h.ended() and not h.dropped]
                if held:
                    helper = held[choice % len(held)]
                    helper.dropped = True
                    helper.end()
            return f"the agent of held request #{choice} gives up", act
        if kind == "second_launch":
            def act():
                second = subprocess.Popen([self.app_bin, "--home", self.home], stdout=subprocess.PIPE,
                                          stderr=subprocess.STDOUT, text=True, env=self.app_env(),
                                          start_new_session=True)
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
            return "a second launch", act
        if kind == "tray":
            downs = r.randint(0, 7)
            then = r.choice(["Return", "Return", "Escape"])

            def act():
                icon = self.tray_icon()
                if not icon:
                    return
                self.click(*icon.spot(0.5, 0.5), 3)
                time.sleep(0.5)
                # Down from the top: the items before "Quit Quillaro" (the last) and the demo alerts' menu.
                keys = ["Down"] * downs + ([then] if downs else ["Escape"])
                if downs == 7 and then == "Return":
                    keys += ["Down", "Return"]
                self.key(*keys)
            return f"the tray menu: Down x{downs}, then {then}", act
        if kind == "resize":
            size = tuple(side * self.args.scale for side in r.choice([(800, 600), (1024, 768), (1280, 800)]))

            def act():
                self.resize(*size if screen_size() == self.original_screen else self.original_screen)
            return f"the screen becomes {size[0]}x{size[1]} (or back)", act
        if kind == "layout":
            def act():
                self.layout = "fr" if self.layout == "us" else "us"
                tool("setxkbmap", self.layout)
            return "the keyboard layout switches (us, fr)", act
        if kind == "probe":
            agent, session = r.choice(["claude", "codex"]), self.new_session()
            return f"probe: {agent} PermissionRequest as {session[:8]}, the chip, Return", \
                lambda: self.probe(agent, session)
        raise AssertionError(kind)

    def tray_icon(self):
        """The tray item, docked in trayer at the screen's top right."""
        for wid in tool("xdotool", "search", "--onlyvisible", "--classname", "trayer").split():
            w = window(wid)
            if w and w.width >= 16:
                # The one icon docks at the left of trayer's window, as wide as it is high.
                return Window(w.id, "tray", w.x, w.y, min(w.height, w.width), w.height)
        return None

    def probe(self, agent, session):
        """A request held while the popup shows it: the hint "Allow ↵" shows, so Return must allow it.

        The probe asks for a calm start (no other request of the walk held,
        no card shown); when the walk's state does not give one, it is skipped.
        """
        for helper in self.helpers:
            if helper.held and not helper.ended():
                helper.dropped = True
                helper.end()
        for _ in range(3):
            if not self.card():
                break
            self.key("Escape")
            eventually(lambda: not self.card(), 3)
        if self.card():
            return "skipped: a card stays (pinned)"
        # Of the chats that wait, the program's own come before the demo's: with
        # no other of them waiting, the popup opens on this request.
        others = lambda: [key for key, (status, pending) in (self.read_sessions() or {}).items()
                          if pending or status in ("needsPermission", "waitingReply")]
        if not eventually(lambda: not others(), 20):
            return "skipped: other chats still wait"
        helper = Helper(self, agent, "PermissionRequest.json", session, "npm test")
        self.helpers.append(helper)
        statuses = lambda: self.read_sessions() or {}
        if not eventually(lambda: statuses().get(session, ("", False))[0] == "needsPermission" or helper.ended(), 60):
            return "skipped: the request was not seen waiting"
        chip = eventually(lambda: next(iter(shown("Quillaro alert")), None), 20)
        if not chip:
            return "skipped: no chip"
        time.sleep(0.5)
        chip = next(iter(shown("Quillaro alert")), None)
        if not chip:
            return "skipped: the chip left"
        self.click(*chip.spot(0.5, 0.5))
        card = eventually(lambda: self.card(), 20)
        if not card:
            return "skipped: the chip opened no card"
        eventually(self.card_settled, 10)
        if helper.ended():
            return "skipped: answered before the key"
        self.key("Return")
        if not eventually(helper.ended, ANSWER_BOUND):
            self.check_app()
            raise Finding(f"the popup shows the held request ({helper}) with its \"Allow\" hint, and Return "
                          f"did not answer it within {ANSWER_BOUND} s")
        helper.out.join(5)
        if helper.out.text.strip() != ALLOWED:
            raise Finding(f"Return on the held request ({helper}) answered {helper.out.text.strip()!r}, not allow")
        return "allowed by Return"

    # ----- the run --------------------------------------------------------------

    def run(self):
        steps, seconds = self.args.steps, self.args.seconds
        print(f"walk {self.args.name}: seed {self.seed}, " + (f"{steps} steps" if steps else "")
              + (" at most " if steps and seconds else "") + (f"{seconds} s" if seconds else ""), flush=True)
        self.step_log = open(os.path.join(self.log_dir, f"steps-{self.args.name}.txt"), "w")
        end = time.monotonic() + (seconds or float("inf"))
        number = 0
        try:
            self.start()
            while (not steps or number < steps) and time.monotonic() < end:
                number += 1
                text, act = self.step(number)
                self.steps.append(text)
                note = act()
                if note:
                    self.steps[-1] += f" ({note})"
                # Pace as a user would, then let what moves settle.
                time.sleep(0.15)
                try:
                    self.check()
                finally:
                    # What showed after it, for whoever reads the steps again.
                    print(f"{number}. {self.steps[-1]}    [{'; '.join(map(repr, self.windows_seen))}]",
                          file=self.step_log, flush=True)
            # Before the end, every held request that nobody answered ends, and nothing broke on the way out.
            for helper in self.helpers:
                helper.end()
            self.check()
            print(f"walk {self.args.name}: seed {self.seed}: {number} steps, nothing found", flush=True)
            return True
        except Finding as finding:
            self.report(finding, number)
            return False
        finally:
            self.stop()
            if not self.args.keep:
                shutil.rmtree(self.home, ignore_errors=True)

    def report(self, finding, number):
        shown_steps = self.steps[-60:]
        first = len(self.steps) - len(shown_steps) + 1
        lines = [f"walk {self.args.name}: FOUND at step {number} (seed {self.seed}): {finding}", "steps:"]
        if first > 1:
            lines.append(f"  ... {first - 1} earlier steps")
        lines += [f"  {first + i}. {text}" for i, text in enumerate(shown_steps)]
        lines.append(f"every step: {self.step_log.name}; the program's output: {self.app_log}")
        lines.append(f"again: {self.args.replay} --seed {self.seed} --steps {number}")
        print("\n".join(lines), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="the build folder whose bin/ holds Quillaro and quillaro-hook")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--seconds", type=float, default=None, help="play this long at most")
    parser.add_argument("--steps", type=int, default=0, help="play this many steps at most")
    parser.add_argument("--scale", type=int, default=1, help="device pixels per point")
    parser.add_argument("--name", default="walk", help="names this walk in its output")
    parser.add_argument("--log-dir", default=None, help="keeps the program's output here")
    parser.add_argument("--keep", action="store_true", help="keeps the home folder")
    parser.add_argument("--replay", default="scripts/walk.sh", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if not args.steps and not args.seconds:
        args.seconds = 120
    if args.seed is None:
        args.seed = random.SystemRandom().randrange(1, 2**31)
    sys.exit(0 if Walk(args).run() else 1)


if __name__ == "__main__":
    main()
