"""The four agents' hook calls as the walk plays them, and what each answer
means. Claude Code's and Codex's payloads are the real ones those tools sent
(tests/fixtures/agents); Cursor's and Antigravity's are the shapes their
adapters are tested with (tests/fixtures/adapters). Each call is run as the
agent runs its installed hook: `quillaro-hook --agent NAME --event EVENT`."""

import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REAL = os.path.join(ROOT, "tests", "fixtures", "agents")
SHAPES = os.path.join(ROOT, "tests", "fixtures", "adapters")

AGENTS = ["claude", "codex", "cursor", "antigravity"]

# The calls of each agent by what they do: "permission" asks to run a command
# (held), "reply" ends a turn and waits for the user's next message (held);
# the others go by. Antigravity's command gate is not among the hooks that
# connecting installs, so it never asks.
CALLS = {
    "claude": {
        "permission": "PermissionRequest.json", "reply": "Stop.json", "start": "SessionStart.json",
        "prompt": "UserPromptSubmit.json", "tool": "PreToolUse.json", "finished": "PostToolUse.json",
        "question": "adapters:pre-tool-use-question.json", "idle": "Notification-idle_prompt.json",
        "asking": "Notification-permission_prompt.json", "end": "SessionEnd.json",
        "exit": "SessionEnd-prompt_input_exit.json",
    },
    "codex": {
        "permission": "PermissionRequest.json", "reply": "Stop.json", "start": "SessionStart.json",
        "prompt": "UserPromptSubmit.json", "tool": "PreToolUse.json", "finished": "PostToolUse.json",
        "end": "SessionEnd.json",
    },
    "cursor": {
        "permission": "before-shell-execution.json", "reply": "stop-completed.json", "start": "session-start.json",
        "tool": "pre-tool-use.json", "finished": "post-tool-use.json", "question": "pre-tool-use-question.json",
        "compact": "pre-compact.json", "end": "session-end.json", "aborted": "stop-aborted.json",
    },
    "antigravity": {
        "reply": "stop.json", "start": "session-start.json", "prompt": "event-from-argument-only.json",
        "finished": "post-tool-use.json", "end": "stop-cancelled.json",
    },
}
ASKING = [agent for agent in AGENTS if "permission" in CALLS[agent]]
# The calls that come by themselves (a new chat's), and those that follow in a chat already started.
EVENTS = ["start", "prompt", "tool", "finished", "question", "idle", "asking", "compact"]
FOLLOWS = ["finished", "end", "prompt", "tool", "exit", "aborted"]
HELD = ("permission", "reply")


def call_of(agent, what):
    """The agent's call for `what`, or its nearest: one that only goes by."""
    calls = CALLS[agent]
    return what if what in calls else "finished" if what in FOLLOWS else "start"


def payload(agent, what, session, command=None):
    """(event, payload) of the agent's call for `what` in the chat `session`."""
    name = CALLS[agent][what]
    if agent in ("claude", "codex") and not name.startswith("adapters:"):
        with open(os.path.join(REAL, agent, name)) as f:
            body = json.load(f)
        event = body["hook_event_name"]
    else:
        with open(os.path.join(SHAPES, agent, name.removeprefix("adapters:"))) as f:
            case = json.load(f)
        body, event = case["payload"], case["event"]
    if agent == "antigravity":
        body["conversationId"] = session
    else:
        body["session_id"] = session
        if agent == "cursor":
            body["conversation_id"] = session
    if command is not None:
        if agent == "cursor":
            body["command"] = command
        else:
            body["tool_input"]["command"] = command
    return event, body


# What each agent reads as a reply the user sent: the text inside its wrapper.
REPLY_WRAPPERS = {
    "claude": ("Message from the user, sent via Quillaro: ", ""),
    "codex": ("Message from the user, sent via Quillaro: ", ""),
    "antigravity": ('The user replied through Quillaro. Their new message: "', '". Answer it directly, then carry on.'),
}


def answer(agent, output):
    """What the helper's printed answer tells the agent: {"answer": allow,
    deny, ask, reply (with its "text"), none (no verdict) or unread (with the
    output)}."""
    text = output.strip()
    if text in ("", "{}"):
        return {"answer": "none"}
    try:
        said = json.loads(text)
    except ValueError:
        return {"answer": "unread", "output": text}
    if not isinstance(said, dict):
        return {"answer": "unread", "output": text}
    decision = said.get("hookSpecificOutput", {}).get("decision") if agent in ("claude", "codex") else None
    if isinstance(decision, dict) and decision.get("behavior") in ("allow", "deny"):
        return {"answer": decision["behavior"]}
    if agent == "cursor":
        if "followup_message" in said:
            return {"answer": "reply", "text": said["followup_message"]}
        if said.get("permission") in ("allow", "deny", "ask"):
            return {"answer": said["permission"]}
    if agent == "antigravity" and said.get("decision") in ("allow", "deny", "ask", "stop"):
        return {"answer": "none" if said["decision"] == "stop" else said["decision"]}
    reason = said.get("reason")
    if agent in REPLY_WRAPPERS and said.get("decision") in ("block", "continue") and isinstance(reason, str):
        before, after = REPLY_WRAPPERS[agent]
        if reason.startswith(before) and reason.endswith(after) and len(reason) >= len(before) + len(after):
            return {"answer": "reply", "text": reason[len(before):len(reason) - len(after)]}
    return {"answer": "unread", "output": text}
