"""The processes the walk runs and watches: the output of each, read on a
thread and searched for a sanitizer's report, and the real quillaro-hook
holding an agent's request."""

import json
import os
import signal
import subprocess
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SAMPLES = os.path.join(ROOT, "tests", "fixtures", "agents")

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

    def __init__(self, hook_bin, home, agent, sample, session, command=None):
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

    def __repr__(self):
        return f"{self.agent} {self.event} {self.session[:8]}"
