"""The walk's ledger: what the user chose against what the agents got and
what the program's records say.

Every step the walk plays can choose some answers and not others: a click
(it may land on Allow, Deny, Remove…) or Return may answer anything, "d"
only denies, Ctrl+digit only sends a quick reply, a notification's action
only what it names; typing text, Escape, an arrow, another client's doing or
a pause chooses nothing. The ledger reads the steps as the walk keeps them
(one record a step, with the helpers' answers that came during it) and finds:
  - an allow that no step chose (the agent runs what nobody allowed);
  - a held request ended, denied or replied to at a step that chose no such
    thing (a stray key that acted);
  - a reply that is not what the walk typed, byte for byte: after a "write"
    step, its own text whole at the end (after a draft the field kept, the
    one the step itself left among them); else
    whole pieces of what it typed, in order (one cut at its end by a later
    BackSpace), or one of the quick replies;
  - a chat whose record holds more "You allowed" than its agent got allows,
    or a "You replied" with another text than the agent got.

Pure: it reads records, so a crafted log tests it (steps_test.py)."""

import steps as walk_steps

QUICK_REPLIES = ["Continue working.", "Run the tests.", "Fix the remaining errors.", "Explain what you changed."]
EVERYTHING = frozenset({"allow", "deny", "reply", "release"})
NOTHING = frozenset()


def typed_piece(step):
    """The text a step types into a field, if it types any."""
    do = step["do"]
    if do in ("type", "write"):
        return step["text"]
    if do == "key":
        key = step["key"]
        if key == "space":
            return " "
        if len(key) == 1:
            return key
    return None


def may_be(text, pieces):
    """Whether `text` is made of `pieces` (each (text, cuttable)) in order:
    each used whole or skipped, a cuttable one also cut at its end; the
    field's ends trimmed as the program trims them."""
    target = text.strip()
    seen = set()

    def made(i, j):
        if i == len(target):
            return True
        if j == len(pieces) or (i, j) in seen:
            return False
        seen.add((i, j))
        piece, cuttable = pieces[j]
        if i == 0:
            piece = piece.lstrip()
        cuts = range(1, len(piece) + 1) if cuttable else [len(piece)]
        for end in cuts:
            part = piece[:end]
            if target.startswith(part, i) and made(i + len(part), j + 1):
                return True
            if part.rstrip() == target[i:] and part.rstrip():
                return True
        return made(i, j + 1)

    return made(0, 0)


class Ledger:
    def __init__(self):
        self.pieces = []        # [text, cuttable] typed so far, in order
        self.tabbed = False     # the keyboard's focus was last moved by Tab: Space presses what it reached
        self.choices = {}       # step number -> what it may choose
        self.allowed = {}       # session -> allows its agent got
        self.replied = {}       # session -> the replies its agent got

    def chooses(self, step, record):
        """What the step may choose, given where the keyboard's focus stands."""
        do = step["do"]
        if do == "key":
            key = step["key"]
            if key.split("+")[-1] in ("Return", "KP_Enter"):
                return EVERYTHING
            if key == "space":
                return EVERYTHING if self.tabbed else NOTHING
            if key.lower() == "d":
                return frozenset({"deny"})
            if key.startswith("ctrl+") and key[5:].isdigit():
                return frozenset({"reply"})
            return NOTHING
        if do == "type":
            return EVERYTHING if self.tabbed and " " in step["text"] else NOTHING
        if do in ("click", "drag"):
            return EVERYTHING if step.get("button", 1) == 1 else NOTHING
        if do in ("write", "probe"):
            return EVERYTHING
        if do in ("follow", "agent_gone"):
            return frozenset({"release"})
        if do == "notification":
            pressed = record.get("pressed")
            return frozenset({pressed}) if pressed in ("allow", "deny") else NOTHING
        return NOTHING

    def take(self, record):
        """The record of one step; the findings it shows, in words."""
        n, step = record["n"], record["step"]
        # A draft a write step leaves in the popup is typed before its text.
        if step["do"] == "write" and step.get("draft"):
            self.pieces.append([step["draft"]["text"], False])
        piece = typed_piece(step)
        if piece:
            self.pieces.append([piece, False])
        if step["do"] == "key" and step["key"] in ("BackSpace", "ctrl+BackSpace"):
            for kept in self.pieces:
                kept[1] = True
        self.choices[n] = self.chooses(step, record)
        findings = []
        for said in record.get("answers", []):
            finding = self.answer(n, step, said)
            if finding:
                findings.append(f"step {n} ({walk_steps.describe(step)}): {finding}")
        for session, kept in (record.get("records") or {}).items():
            finding = self.kept(session, kept)
            if finding:
                findings.append(f"step {n} ({walk_steps.describe(step)}): {finding}")
        # Where the keyboard's focus stands for the next step.
        if step["do"] == "key" and step["key"] in ("Tab", "shift+Tab"):
            self.tabbed = True
        elif step["do"] in ("click", "drag", "outside", "write", "probe", "shortcut_check", "tray", "window", "pause",
                            "notification", "second_launch") or (
                step["do"] == "key" and step["key"] in ("ctrl+alt+space", "Escape")):
            self.tabbed = False
        return findings

    def answer(self, n, step, said):
        """A finding in one helper's answer, if there is one."""
        kind, who = said["answer"], said["helper"]
        if kind in ("ask", "none"):
            kind = "release"
        at = said.get("at", n)
        chosen = self.choices.get(at, NOTHING) | (self.choices.get(at - 1, NOTHING) if said.get("late") else NOTHING)
        if kind == "allow":
            self.allowed[said["session"]] = self.allowed.get(said["session"], 0) + 1
        if kind == "reply":
            self.replied.setdefault(said["session"], []).append(said["text"])
        if kind == "unread":
            return f"the helper ({who}) printed what its agent cannot read: {said.get('output')!r}"
        if step["do"] == "write" and said["session"] == step["session"] and at == n:
            # Typed, then Return: the text whole after what the field kept
            # (a draft, itself typed before), or nothing sent and the chat still waiting.
            text = said.get("text", "")
            kept = text[:len(text) - len(step["text"])]
            if kind == "reply" and text.endswith(step["text"]) and (
                    not kept.strip() or may_be(kept, [tuple(p) for p in self.pieces[:-1]])):
                return None
            got = f"the reply {said['text']!r}" if kind == "reply" else kind
            return (f"the helper ({who}) got {got}, the walk typed {step['text']!r} and pressed Return "
                    f"(LEDGER: reply not as typed)")
        if kind not in chosen:
            what = {"allow": "allowed", "deny": "denied", "reply": f"got the reply {said.get('text')!r}",
                    "release": "let go without an answer"}[kind]
            return f"the helper ({who}) {what}, and no step chose that (LEDGER: {kind} not chosen)"
        if kind != "reply":
            return None
        text = said["text"]
        if self.choices.get(at) == frozenset({"reply"}) and text not in QUICK_REPLIES:
            return f"the helper ({who}) got the reply {text!r} from a quick reply's key (LEDGER: reply not as chosen)"
        if text in QUICK_REPLIES or may_be(text, [tuple(p) for p in self.pieces]):
            return None
        return (f"the helper ({who}) got the reply {text!r}, which is not what the walk typed "
                f"(LEDGER: reply not as typed; typed pieces: {[p[0] for p in self.pieces][-12:]})")

    def kept(self, session, kept):
        """A finding in what the program's record of a chat says its agent got."""
        allowed = kept.get("allowed", 0)
        if allowed > self.allowed.get(session, 0):
            return (f"the record of chat {session[:8]} says \"You allowed\" {allowed} time(s), its agent got "
                    f"{self.allowed.get(session, 0)} allow(s) (LEDGER: allow recorded, never got)")
        got = self.replied.get(session, [])
        for text in kept.get("replied", []):
            if text not in got:
                return (f"the record of chat {session[:8]} says \"You replied\" {text!r}, its agent got "
                        f"{got} (LEDGER: reply recorded, never got)")
        return None


def check(records):
    """Every finding in a walk's records, in order."""
    ledger = Ledger()
    return [finding for record in records for finding in ledger.take(record)]
