"""The processes the walk runs and watches: the output of each, read on a
thread and searched for a sanitizer's report, the real quillaro-hook holding
an agent's request, and the notification server whose actions the walk
presses."""

import json
import os
import signal
import subprocess
import threading
import time

import agents

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "SUMMARY: AddressSanitizer",
                   "SUMMARY: UndefinedBehaviorSanitizer", "ERROR: LeakSanitizer")
SANITIZER_ENV = {
    # Leaks at exit are Qt's and fontconfig's; the walk looks for memory errors.
    "ASAN_OPTIONS": "detect_leaks=0:halt_on_error=1:abort_on_error=0",
    "UBSAN_OPTIONS": "halt_on_error=1:print_stacktrace=1",
}


class Output:
    """A process's output gathered on a thread, so that its pipe never fills."""

    def __init__(self, stream, path=None):
        self.text = ""
        self.log = path
        self._file = open(path, "w") if path else None
        self.closed_at = None       # when the process closed it (monotonic)
        self._thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self._thread.start()

    def _read(self, stream):
        for line in iter(stream.readline, ""):
            self.text += line
            self.took(line)
            if self._file:
                self._file.write(line)
                self._file.flush()
        self.closed_at = time.monotonic()

    def took(self, line):
        """Each line as it comes, for whoever reads lines."""

    def join(self, seconds):
        self._thread.join(seconds)

    def report(self):
        """The sanitizer's report in this output, if there is one."""
        at = min((i for i in (self.text.find(mark) for mark in SANITIZER_MARKS) if i >= 0), default=-1)
        return self.text[max(0, at - 200):at + 12000] if at >= 0 else None


class Helper:
    """One hook call of an agent through the real quillaro-hook, run as the
    agent runs its installed hook, in a process group of its own."""

    def __init__(self, hook_bin, home, agent, what, session, command=None):
        self.event, payload = agents.payload(agent, what, session, command)
        self.agent, self.what, self.session = agent, what, session
        self.held = what in agents.HELD
        self.waiting_since = None   # when its chat was first seen waiting
        self.left_since = None      # when its chat was first seen no longer waiting
        self.dropped = False        # ended by the walk, as an agent that gave up
        self.told = False           # its answer went into the ledger
        env = dict(SANITIZER_ENV, HOME=home, PATH=os.environ.get("PATH", "/usr/bin:/bin"))
        self.process = subprocess.Popen([hook_bin, "--agent", agent, "--event", self.event],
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

    def answer(self):
        """What it printed for its agent, read as the agent reads it."""
        self.out.join(5)
        return agents.answer(self.agent, self.out.text)

    def __repr__(self):
        return f"{self.agent} {self.event} {self.session[:8]}"


class NotificationServer(Output):
    """The desktop's notification server (tests/tools/fake_notification_server):
    the notifications the program shows, and the user's press on one's action."""

    def __init__(self, program, env, log):
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True, env=env, start_new_session=True)
        self.showing = {}   # id -> its actions' keys, while it shows
        self.lock = threading.Lock()
        self.ready = threading.Event()
        self.done = threading.Event()
        super().__init__(self.process.stdout, log)

    def took(self, line):
        try:
            said = json.loads(line)
        except ValueError:
            return
        event = said.get("event")
        with self.lock:
            if event == "ready":
                self.ready.set()
            elif event == "notify":
                self.showing.pop(said.get("replaces"), None)
                self.showing[said["id"]] = said.get("actions", [])[0::2]
            elif event == "close":
                self.showing.pop(said.get("id"), None)
            elif event in ("done", "error"):
                self.done.set()

    def shown(self):
        """(id, action keys) of each notification that shows, oldest first."""
        with self.lock:
            return sorted(self.showing.items())

    def command(self, line, seconds=15):
        """Runs "action ID KEY" or "expire ID" as the user or the server would; whether it was done."""
        self.done.clear()
        try:
            self.process.stdin.write(line + "\n")
            self.process.stdin.flush()
        except (BrokenPipeError, OSError):
            return False
        if line.startswith("expire "):
            with self.lock:
                self.showing.pop(int(line.split()[1]), None)
        return self.done.wait(seconds)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait()
