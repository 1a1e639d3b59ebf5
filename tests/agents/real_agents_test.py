#!/usr/bin/env python3
"""The main road with the real agents: Claude Code and Codex, driven offline
by the shared drivers (fake model servers), connected to the real Quillaro on
the private desktop this runs on (scripts/desktop.sh).

- Claude Code's interactive terminal answered there ("yes"): the request held
  by Quillaro goes within a few seconds and its helper exits.
- Claude Code in print mode and Codex: the request held by Quillaro, allowed
  with the shortcut and one Return in the popup, runs the command.
- Claude Code running two sub-agents at once: one's Bash request held by
  Quillaro stays while the other reads a file in the same chat, until it is
  allowed in the popup.
- Claude Code's two sub-agents running the same command at once: both
  requests held, each allowed in the popup on its own, both commands run.
- The interactive Claude Code running two sub-agents in the background: its
  turn ends while both ask; both requests stay held past that Stop, each is
  allowed by its own press in the popup, both commands run.

Usage: real_agents_test.py BUILD_DIR   (AGENTS_DIR: the drivers, default ../shared/agents)
"""
import ctypes
import json
import os
import pathlib
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "support"))
from saved_chats import saved_chats  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build").resolve()
BIN = BUILD / "bin"
AGENTS = pathlib.Path(os.environ.get("AGENTS_DIR", ROOT.parent / "shared" / "agents")).resolve()


def eventually(condition, seconds, step=0.1):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.strip()


def visible_window(name):
    found = xdotool("search", "--onlyvisible", "--name", "^" + name + "$")
    return found.splitlines()[0] if found else None


def takes_pointer(window):
    """Whether the window takes the pointer: the popup lets clicks through
    (an empty input shape) until it has settled and its keys act."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    shape = ctypes.cdll.LoadLibrary("libXext.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    shape.XShapeGetRectangles.restype = ctypes.c_void_p
    shape.XShapeGetRectangles.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                          ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    display = x11.XOpenDisplay(None)
    count, ordering = ctypes.c_int(0), ctypes.c_int(0)
    rectangles = shape.XShapeGetRectangles(display, int(window), 2, ctypes.byref(count), ctypes.byref(ordering))
    if rectangles:
        x11.XFree(rectangles)
    x11.XCloseDisplay(display)
    return count.value > 0


def jsonl(path):
    if not path.exists():
        return []
    return [json.loads(line) for line in path.read_text().splitlines() if line.strip()]


class Quillaro:
    """The real program in a home of its own, past its first start."""

    def __init__(self):
        self.home = pathlib.Path(tempfile.mkdtemp(prefix="qv-agents-"))
        self.state = self.home / ".local/share/quillaro"
        self.state.mkdir(parents=True)
        (self.state / "defaults.json").write_text('{"onboardingV1Seen": true}')
        xdotool("mousemove", "700", "450")
        env = dict(os.environ, HOME=str(self.home))
        self.process = subprocess.Popen([str(BIN / "Quillaro"), "--home", str(self.home)], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not eventually(lambda: (self.state / "quillaro.sock").exists(), 30):
            raise RuntimeError("Quillaro did not start")

    def hook_command(self, agent):
        return f"QUILLARO_HOME={self.home} {BIN / 'quillaro-hook'} --agent {agent} --event {{event}}"

    def chat(self, session_id):
        chats = saved_chats(self.state)
        return next((c for c in chats or [] if c["key"]["id"] == session_id), None)

    def allow_from_the_popup(self, chip=True):
        """Waits for a request's chip (unless it may have gone already), opens the popup with the
        shortcut, looks at the request (it takes no key until it has shown a moment) and presses
        Return once."""
        if chip and not eventually(lambda: visible_window("Quillaro alert"), 60):
            return "no alert chip"
        xdotool("key", "ctrl+alt+space")
        popup = eventually(lambda: visible_window("Quillaro"), 20)
        if not popup or not eventually(lambda: takes_pointer(popup) and xdotool("getwindowfocus") == popup, 20):
            return "the popup did not settle with the keyboard"
        time.sleep(1)
        xdotool("key", "Return")
        return None

    def stop(self):
        self.process.terminate()
        self.process.wait(30)
        shutil.rmtree(self.home, ignore_errors=True)


class ClaudeTerminal:
    """The interactive Claude Code in a private tmux server, set up as run-claude-tui.sh sets it up
    (permission mode "manual", every hook tapped into RUN/hooks.jsonl), whose model starts two
    sub-agents at once, each asking for `command`: Claude Code runs them in the background. Unlike
    that driver it answers nothing itself and stays until closed."""
    EVENTS = "SessionStart,UserPromptSubmit,PreToolUse,PostToolUse,PermissionRequest,Notification,Stop,SessionEnd"

    def __init__(self, run, hook_command, command):
        self.run = run
        for folder in ("home/.claude", "proj", "tmp"):
            (run / folder).mkdir(parents=True)
        (run / "hookcmd.txt").write_text(hook_command + "\n")
        subprocess.run([sys.executable, str(AGENTS / "bin" / "mksettings.py"), "claude", str(run), self.EVENTS, "1", ""],
                       check=True)
        key = "sk-ant-api03-" + "x" * 40
        (run / "home" / ".claude.json").write_text(json.dumps({
            "hasCompletedOnboarding": True, "theme": "dark", "numStartups": 3,
            "customApiKeyResponses": {"approved": [key[-20:]], "rejected": []},
            "projects": {str(run / "proj"): {"hasTrustDialogAccepted": True, "allowedTools": []}}}))
        self.server = subprocess.Popen(
            [sys.executable, str(pathlib.Path(__file__).with_name("fake_anthropic_background.py")), "--end-delay", "3",
             "--port", "0", "--port-file", str(run / "port"), "--log", str(run / "server.jsonl"),
             "--command", command, "--subagents", "2"],
            env=dict(os.environ, AGENTS_DIR=str(AGENTS)), stderr=subprocess.DEVNULL)
        port = eventually(lambda: (run / "port").exists() and (run / "port").read_text().strip(), 10)
        claude = os.path.join(os.environ.get("AGENTS_NPM", os.path.expanduser("~/.cache/quillaro-realagents")),
                              "node_modules", ".bin", "claude")
        environment = ["PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8", "TERM=xterm-256color",
                       f"HOME={run}/home", f"TMPDIR={run}/tmp", f"CLAUDE_CODE_TMPDIR={run}/tmp",
                       f"ANTHROPIC_BASE_URL=http://127.0.0.1:{port}", f"ANTHROPIC_API_KEY={key}",
                       "CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC=1", "DISABLE_TELEMETRY=1", "DISABLE_AUTOUPDATER=1",
                       "DISABLE_ERROR_REPORTING=1"]
        start = run / "start.sh"
        start.write_text(f"#!/bin/sh\ncd {shlex.quote(str(run / 'proj'))} && exec env -i "
                         + " ".join(map(shlex.quote, environment)) + f" {shlex.quote(claude)} --permission-mode manual\n")
        start.chmod(0o755)
        self.tmux = ["tmux", "-S", str(run / "tmux.sock")]
        subprocess.run([*self.tmux, "new-session", "-d", "-s", "cc", "-x", "160", "-y", "45", str(start)], check=True)
        if not eventually(lambda: "manual mode on" in self.screen(), 30):
            self.close()
            raise RuntimeError("Claude Code's terminal did not come up:\n" + self.screen())

    def screen(self):
        return subprocess.run([*self.tmux, "capture-pane", "-p", "-t", "cc"], capture_output=True, text=True).stdout

    def type_line(self, text):
        subprocess.run([*self.tmux, "send-keys", "-t", "cc", "-l", text])
        time.sleep(0.3)
        subprocess.run([*self.tmux, "send-keys", "-t", "cc", "Enter"])

    def hooks(self, event, phase):
        return [h for h in jsonl(self.run / "hooks.jsonl") if h["event"] == event and h["phase"] == phase]

    def close(self):
        subprocess.run([*self.tmux, "kill-server"], capture_output=True)
        self.server.terminate()
        self.server.wait(10)


class RealAgents(unittest.TestCase):
    def setUp(self):
        self.quillaro = Quillaro()
        self.runs = pathlib.Path(tempfile.mkdtemp(prefix="qv-agent-runs-"))

    def tearDown(self):
        self.quillaro.stop()
        shutil.rmtree(self.runs, ignore_errors=True)

    def drive(self, script, *options, agent="claude", drivers=AGENTS, env=None):
        out = self.runs / script.split(".")[0]
        result = subprocess.run([str(drivers / script), "--out", str(out), *options, self.quillaro.hook_command(agent)],
                                capture_output=True, text=True, timeout=300, env=env)
        return out, result

    def in_background(self, *args, **kwargs):
        box = {}
        thread = threading.Thread(target=lambda: box.update(result=self.drive(*args, **kwargs)))
        thread.start()
        return thread, box

    def test_an_answer_in_claude_codes_terminal_releases_the_request(self):
        out, result = self.drive("run-claude-tui.sh", "--answer", "yes")
        self.assertIn("permission dialog shown: yes", result.stdout, result.stdout + result.stderr)
        hooks = jsonl(out / "hooks.jsonl")
        asked = [h for h in hooks if h["event"] == "PermissionRequest" and h["phase"] == "end"]
        ran = [h for h in hooks if h["event"] == "PostToolUse" and h["phase"] == "start"]
        self.assertTrue(asked, "the PermissionRequest helper never exited")
        self.assertTrue(ran, "the command did not run")
        self.assertEqual(asked[0]["stdout"], "", "the neutral answer")
        released_after = asked[0]["t1"] - ran[0]["t0"]
        self.assertLess(released_after, 3, "the helper outlived the next event")
        session_id = asked[0]["payload"]["session_id"]
        chat = eventually(lambda: (c := self.quillaro.chat(session_id)) and not c.get("pending")
                          and any(e["text"] == "Answered in Claude Code" for e in c["timeline"]) and c, 10)
        self.assertTrue(chat, "the request stayed in Quillaro")
        print(f"\n  released {released_after:.2f} s after Claude Code's next event", file=sys.stderr)

    def test_claude_print_mode_allowed_with_one_return_in_the_popup(self):
        target = self.runs / "run-claude" / "proj" / "out.txt"
        thread, box = self.in_background("run-claude.sh", "--mode", "default", "--command", "echo hello > out.txt",
                                         "--target", str(target))
        failure = self.quillaro.allow_from_the_popup()
        thread.join(300)
        self.assertIsNone(failure)
        out, result = box["result"]
        self.assertTrue(target.exists(), result.stdout + result.stderr)

    def sub_agent_drivers(self):
        """The shared drivers with this folder's model server, whose model runs two sub-agents at once."""
        drivers = self.runs / "drivers"
        shutil.copytree(AGENTS, drivers, ignore=shutil.ignore_patterns("samples"))
        shutil.copy(pathlib.Path(__file__).with_name("fake_anthropic_subagents.py"), drivers / "fake_anthropic.py")
        return drivers

    def test_a_parallel_sub_agents_read_leaves_the_held_bash_request_waiting(self):
        # Two sub-agents at once: a Bash call, and a Read a few seconds later.
        drivers = self.sub_agent_drivers()
        run = self.runs / "run-claude"
        (run / "proj").mkdir(parents=True)
        notes = run / "proj" / "notes.txt"
        notes.write_text("notes\n")
        target = run / "proj" / "out.txt"
        env = dict(os.environ, FAKE_SUBAGENTS="1", FAKE_READ_PATH=str(notes))
        thread, box = self.in_background("run-claude.sh", "--mode", "default", "--command", "echo hello > out.txt",
                                         "--target", str(target), drivers=drivers, env=env)
        hooks = run / "hooks.jsonl"

        def read_during_the_hold():
            asked = [h for h in jsonl(hooks) if h["event"] == "PermissionRequest" and h["phase"] == "start"]
            read = [h for h in jsonl(hooks) if h["event"] in ("PreToolUse", "PostToolUse") and h["phase"] == "end"
                    and json.loads(h["stdin"]).get("tool_name") == "Read"]
            return asked and read and read[0]["t0"] > asked[0]["t0"]
        self.assertTrue(eventually(read_during_the_hold, 90), "no Read came while the Bash request waited")
        asked = next(h for h in jsonl(hooks) if h["event"] == "PermissionRequest" and h["phase"] == "start")
        self.assertEqual(json.loads(asked["stdin"])["tool_input"]["command"], "echo hello > out.txt")
        time.sleep(1)
        self.assertFalse(any(h["event"] == "PermissionRequest" and h["phase"] == "end" for h in jsonl(hooks)),
                         "the Read let the Bash request go")
        failure = self.quillaro.allow_from_the_popup(chip=False)
        thread.join(300)
        self.assertIsNone(failure)
        out, result = box["result"]
        self.assertTrue(target.exists(), result.stdout + result.stderr)
        session_id = json.loads(asked["stdin"])["session_id"]
        chat = eventually(lambda: (c := self.quillaro.chat(session_id))
                          and any(e["text"].startswith("You allowed") for e in c["timeline"]) and c, 10)
        self.assertTrue(chat, "the chat does not say the user allowed it")
        self.assertFalse(any(e["text"].startswith("Answered in") for e in chat["timeline"]))

    def allow_both_from_the_popup(self, asked):
        """Two requests of one chat, each of a sub-agent asking for the same command: the shortcut
        opens the popup on the first and Return allows it; the popup stays on the chat, which asks
        again, and one more Return after a look allows the second."""
        self.assertIsNone(self.quillaro.allow_from_the_popup(chip=False))
        self.assertTrue(eventually(lambda: len(asked("end")) == 1, 30), "the first allow reached no helper")
        time.sleep(1)
        self.assertTrue(visible_window("Quillaro"), "the popup went while the chat still asked")
        self.assertEqual(len(asked("end")), 1)
        xdotool("key", "Return")
        self.assertTrue(eventually(lambda: len(asked("end")) == 2, 30), "the second allow reached no helper")

    def test_two_sub_agents_running_one_command_each_get_their_own_answer(self):
        drivers = self.sub_agent_drivers()
        run = self.runs / "run-claude"
        (run / "proj").mkdir(parents=True)
        target = run / "proj" / "out.txt"
        env = dict(os.environ, FAKE_SUBAGENTS="1", FAKE_TWINS="1")
        thread, box = self.in_background("run-claude.sh", "--mode", "default", "--command", "echo hello >> out.txt",
                                         "--target", str(target), drivers=drivers, env=env)
        hooks = run / "hooks.jsonl"

        def asked(phase):
            return [h for h in jsonl(hooks) if h["event"] == "PermissionRequest" and h["phase"] == phase]
        self.assertTrue(eventually(lambda: len(asked("start")) == 2, 90), "the two requests did not both come")
        time.sleep(1)
        self.assertEqual(asked("end"), [], "a request was let go unanswered")
        self.allow_both_from_the_popup(asked)
        thread.join(300)
        out, result = box["result"]
        self.assertTrue(all('"allow"' in h["stdout"] for h in asked("end")), asked("end"))
        self.assertEqual(target.read_text() if target.exists() else "", "hello\nhello\n", result.stdout + result.stderr)
        session_id = json.loads(asked("start")[0]["stdin"])["session_id"]
        chat = eventually(lambda: (c := self.quillaro.chat(session_id))
                          and sum(e["text"].startswith("You allowed") for e in c["timeline"]) == 2 and c, 10)
        self.assertTrue(chat, "the chat does not say the user allowed both")
        self.assertFalse(any(e["text"].startswith("Answered in") for e in chat["timeline"]))

    def test_background_sub_agents_requests_wait_past_the_turn_each_for_its_own_press(self):
        run = self.runs / "claude-tui"
        terminal = ClaudeTerminal(run, self.quillaro.hook_command("claude"), "echo hello >> out.txt")
        self.addCleanup(terminal.close)
        terminal.type_line("do it")
        asked = lambda phase: terminal.hooks("PermissionRequest", phase)  # noqa: E731
        self.assertTrue(eventually(lambda: len(asked("start")) == 2 and terminal.hooks("Stop", "start"), 90),
                        "the two requests and the turn's end did not all come:\n" + terminal.screen())
        stop = json.loads(terminal.hooks("Stop", "start")[0]["stdin"])
        running = {task["id"] for task in stop.get("background_tasks", []) if task.get("status") == "running"}
        self.assertEqual(running, {json.loads(h["stdin"])["agent_id"] for h in asked("start")},
                         "the turn's end does not list both sub-agents as running")
        time.sleep(1)
        self.assertEqual(len(asked("end")), 0, "a request was let go at the turn's end")
        self.allow_both_from_the_popup(asked)
        self.assertTrue(all('"allow"' in h["stdout"] for h in asked("end")), asked("end"))
        target = run / "proj" / "out.txt"
        self.assertTrue(eventually(lambda: target.exists() and target.read_text() == "hello\nhello\n", 30),
                        terminal.screen())
        chat = eventually(lambda: (c := self.quillaro.chat(stop["session_id"]))
                          and sum(e["text"].startswith("You allowed") for e in c["timeline"]) == 2 and c, 10)
        self.assertTrue(chat, "the chat does not say the user allowed both")
        self.assertFalse(any(e["text"].startswith("Answered in") for e in chat["timeline"]))

    def test_codex_allowed_with_one_return_in_the_popup(self):
        target = self.runs / "run-codex" / "proj" / "out.txt"
        thread, box = self.in_background("run-codex.sh", "--mode", "approval", "--trust-hooks", "--command",
                                         "echo hello > out.txt", "--target", str(target), agent="codex")
        failure = self.quillaro.allow_from_the_popup()
        thread.join(300)
        self.assertIsNone(failure)
        out, result = box["result"]
        self.assertTrue(target.exists(), result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
