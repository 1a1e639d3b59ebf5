"""The walk's steps as data: each drawn from the seeded generator alone, in a
fixed order, whatever the program shows, so that a seed always plays the same
steps; each said in words; each kept as one line of JSON, so that a file of
them plays again (and, cut down by hand, plays a shorter path)."""

import json
import uuid

KINDS = {
    # kind: weight
    "key": 22, "digit": 8, "type": 5, "shortcut": 6, "click": 16, "header": 6, "drag": 4, "outside": 3,
    "request": 5, "reply": 3, "event": 3, "agent_gone": 2, "second_launch": 2, "tray": 3, "resize": 1,
    "layout": 1, "probe": 3,
}
KEYS = ["Up", "Down", "Left", "Right", "Return", "Tab", "shift+Tab", "Escape", "d", "BackSpace", "ctrl+1", "ctrl+2",
        "space"]
TEXTS = ["ok", "run the tests", "yes please", "été", "fix it"]
AGENTS = ["claude", "codex"]
COMMANDS = ["npm test", "ls", "make build"]
EVENTS = ["SessionStart.json", "UserPromptSubmit.json", "PreToolUse.json", "PostToolUse.json"]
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
        agent, s = r.choice(AGENTS), session(r)
        return {"do": "hook", "agent": agent, "sample": "PermissionRequest.json", "session": s,
                "command": r.choice(COMMANDS)}
    if kind == "reply":
        return {"do": "hook", "agent": r.choice(AGENTS), "sample": "Stop.json", "session": session(r)}
    if kind == "event":
        agent, sample = r.choice(AGENTS), r.choice(EVENTS)
        return {"do": "hook", "agent": agent, "sample": sample, "session": session(r)}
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
        return {"do": "probe", "agent": r.choice(AGENTS), "session": session(r)}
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
        return f"{step['agent']} {step['sample']}{command} as {step['session'][:8]}"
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
        return f"probe: {step['agent']} PermissionRequest as {step['session'][:8]}, the chip, Return"
    raise AssertionError(do)


def load(path):
    """The steps of a file that a walk kept (one JSON object a line, under "step")."""
    with open(path) as f:
        return [json.loads(line)["step"] for line in f if line.strip()]
