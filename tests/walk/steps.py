"""The walk's steps as data: each drawn from the seeded generator alone, in a
fixed order, whatever the program shows, so that a seed always plays the same
steps; each said in words; each kept as one line of JSON, so that a file of
them plays again (and, cut down by hand, plays a shorter path)."""

import json
import random
import uuid
import zlib

import agents

KINDS = {
    # kind: weight
    "key": 22, "digit": 8, "type": 5, "shortcut": 6, "click": 16, "header": 6, "drag": 4, "outside": 3,
    "request": 5, "reply": 4, "event": 3, "follow": 4, "agent_gone": 2, "second_launch": 2, "tray": 3, "resize": 1,
    "layout": 1, "probe": 2, "write": 3, "notification": 5, "window": 3, "pause": 1, "check": 1, "paste": 3,
}
KEYS = ["Up", "Down", "Left", "Right", "Return", "Tab", "shift+Tab", "Escape", "d", "BackSpace", "ctrl+BackSpace",
        "ctrl+1", "ctrl+2", "space"]
TEXTS = ["ok", "run the tests", "yes please", "été", "fix it", "a b"]
# A draft left in the popup before a write, with the keys that moved its
# caret or selected it before Escape.
DRAFTS = ["first ", "note: ", "und "]
CARET_KEYS = [["Left"], ["Left", "Left"], ["shift+Home"], ["Home"]]
COMMANDS = ["npm test", "ls", "make build"]
# What another program's clipboard holds as Ctrl+V is pressed: nothing (no
# program owns it), three lines, three lines from a program that quits once it
# has said what it holds, megabytes handed out in pieces, a picture, or three
# lines from a program that hangs (answers nothing).
CLIPBOARDS = ["none", "lines", "quits", "large", "picture", "hangs"]
# What another client does to a window of the program.
WINDOW_DOINGS = ["minimise", "close", "destroy"]
# Screen sizes in points; a desktop at twice the pixels doubles them.
SCREENS = [(800, 600), (1024, 768), (1280, 800)]


def session(r):
    return str(uuid.UUID(int=r.getrandbits(128), version=4))


def draw(r):
    """One step from the generator r."""
    kind = r.choices(list(KINDS), weights=list(KINDS.values()))[0]
    if kind == "key":
        return {"do": "key", "key": r.choice(KEYS)}
    if kind == "digit":
        return {"do": "key", "key": str(r.randint(1, 6))}
    if kind == "type":
        return {"do": "type", "text": r.choice(TEXTS)}
    if kind == "shortcut":
        return {"do": "key", "key": "ctrl+alt+space"}
    if kind in ("click", "header"):
        window, fx = r.randrange(1000), round(r.random(), 3)
        fy = round(r.random() * (0.12 if kind == "header" else 1.0), 3)
        button = 3 if r.random() < 0.05 else 1
        return {"do": "click", "window": window, "at": [fx, fy], "button": button}
    if kind == "drag":
        window, fx, fy = r.randrange(1000), round(r.random(), 3), round(r.random() * 0.3, 3)
        by = [round(r.uniform(-1, 1), 2), round(r.uniform(-1, 1), 2)]
        return {"do": "drag", "window": window, "at": [fx, fy], "by": by}
    if kind == "outside":
        return {"do": "outside", "at": [round(r.random(), 3), round(r.random(), 3)]}
    if kind == "request":
        agent, s = r.choice(agents.ASKING), session(r)
        return {"do": "hook", "agent": agent, "call": "permission", "session": s, "command": r.choice(COMMANDS)}
    if kind == "reply":
        return {"do": "hook", "agent": r.choice(agents.AGENTS), "call": "reply", "session": session(r)}
    if kind == "event":
        agent = r.choice(agents.AGENTS)
        call = r.choice([c for c in agents.EVENTS if c in agents.CALLS[agent]])
        return {"do": "hook", "agent": agent, "call": call, "session": session(r)}
    if kind == "follow":
        return {"do": "follow", "which": r.randrange(1000), "call": r.choice(agents.FOLLOWS)}
    if kind == "agent_gone":
        return {"do": "agent_gone", "which": r.randrange(1000)}
    if kind == "second_launch":
        return {"do": "second_launch"}
    if kind == "tray":
        return {"do": "tray", "downs": r.randint(0, 7), "then": r.choice(["Return", "Return", "Escape"])}
    if kind == "resize":
        return {"do": "resize", "size": list(r.choice(SCREENS))}
    if kind == "layout":
        return {"do": "layout"}
    if kind == "probe":
        return {"do": "probe", "agent": r.choice(agents.ASKING), "session": session(r)}
    if kind == "write":
        step = {"do": "write", "agent": r.choice(agents.AGENTS), "session": session(r), "text": r.choice(TEXTS)}
        # Drawn apart from the seeded generator, so that a seed plays the steps it always played.
        own = random.Random(zlib.crc32(step["session"].encode()))
        if own.random() < 0.5:
            step["draft"] = {"text": own.choice(DRAFTS), "keys": own.choice(CARET_KEYS)}
        return step
    if kind == "notification":
        return {"do": "notification", "which": r.randrange(1000), "action": r.randrange(1000)}
    if kind == "window":
        return {"do": "window", "how": r.choice(WINDOW_DOINGS), "window": r.randrange(1000)}
    if kind == "pause":
        return {"do": "pause", "seconds": round(r.uniform(0.5, 3), 1)}
    if kind == "check":
        return {"do": "shortcut_check"}
    if kind == "paste":
        return {"do": "paste", "clipboard": r.choice(CLIPBOARDS)}
    raise AssertionError(kind)


def describe(step):
    """The step in words."""
    do = step["do"]
    if do == "key":
        return f"key {step['key']}"
    if do == "type":
        return f"type {step['text']!r}"
    if do == "click":
        fx, fy = step["at"]
        return f"click {step['button']} at ({fx:.3f}, {fy:.3f}) of window #{step['window']}"
    if do == "drag":
        (fx, fy), (dx, dy) = step["at"], step["by"]
        return f"drag from ({fx:.3f}, {fy:.3f}) of window #{step['window']} by ({dx:.2f}, {dy:.2f})x300"
    if do == "outside":
        fx, fy = step["at"]
        return f"click the desktop at ({fx:.3f}, {fy:.3f}) when bare"
    if do == "hook":
        command = f" ({step['command']})" if "command" in step else ""
        return f"{step['agent']} {step['call']} call{command} as {step['session'][:8]}"
    if do == "follow":
        return f"the {step['call']} call in started chat #{step['which']}"
    if do == "agent_gone":
        return f"the agent of held request #{step['which']} gives up"
    if do == "second_launch":
        return "a second launch"
    if do == "tray":
        return f"the tray menu: Down x{step['downs']}, then {step['then']}"
    if do == "resize":
        width, height = step["size"]
        return f"the screen becomes {width}x{height} points (or back)"
    if do == "layout":
        return "the keyboard layout switches (us, fr)"
    if do == "probe":
        return f"probe: {step['agent']} permission call as {step['session'][:8]}, the chip, Return"
    if do == "write":
        draft = step.get("draft")
        before = (f"a draft {draft['text']!r} left in the popup after {'+'.join(draft['keys'])} and Escape, "
                  if draft else "")
        return (f"write: {step['agent']} reply call as {step['session'][:8]}, {before}Ctrl+Alt+Space, "
                f"type {step['text']!r} at once, Return")
    if do == "notification":
        return f"notification #{step['which']}: its action #{step['action']} (or it expires)"
    if do == "window":
        return f"another client: {step['how']} window #{step['window']}, then Ctrl+Alt+Space"
    if do == "pause":
        return f"the program paused for {step['seconds']} s, then Ctrl+Alt+Space"
    if do == "shortcut_check":
        return "Ctrl+Alt+Space opens the popup"
    if do == "paste":
        return f"Ctrl+V, another program's clipboard: {step['clipboard']}"
    raise AssertionError(do)


def load(path):
    """The steps of a file that a walk kept (one JSON object a line, under "step")."""
    with open(path) as f:
        return [json.loads(line)["step"] for line in f if line.strip()]
