#!/usr/bin/env python3
"""The walk's steps follow from the seed alone, and a file of kept steps plays
the same steps again: what a finding's seed or file is worth. The ledger
finds, in the steps as the walk keeps them, every answer no step chose and
every reply that is not what the walk typed; the agents' answers are read as
each agent reads them."""

import json
import os
import random
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import agents  # noqa: E402
import ledger  # noqa: E402
import steps  # noqa: E402


def drawn(seed, count=500):
    r = random.Random(seed)
    return [steps.draw(r) for _ in range(count)]


class Steps(unittest.TestCase):
    def test_a_seed_draws_the_same_steps_every_time(self):
        self.assertEqual(drawn(74), drawn(74))
        self.assertNotEqual(drawn(74), drawn(75))

    def test_every_kind_is_drawn_and_said(self):
        played = drawn(1, 3000)
        self.assertEqual({s["do"] for s in played},
                         {"key", "type", "click", "drag", "outside", "hook", "follow", "agent_gone", "second_launch",
                          "tray", "resize", "layout", "probe", "write", "notification", "window", "pause",
                          "shortcut_check", "paste"})
        for step in played:
            self.assertTrue(steps.describe(step))
        # Every agent's calls come, and every doing of another client.
        self.assertEqual({s["agent"] for s in played if s["do"] == "hook"}, set(agents.AGENTS))
        self.assertEqual({s["how"] for s in played if s["do"] == "window"}, set(steps.WINDOW_DOINGS))
        self.assertEqual({s["clipboard"] for s in played if s["do"] == "paste"}, set(steps.CLIPBOARDS))

    def test_every_call_is_a_payload_of_its_agent(self):
        for agent, calls in agents.CALLS.items():
            for call in calls:
                event, body = agents.payload(agent, call, "s-1", "ls" if call == "permission" else None)
                self.assertTrue(event)
                self.assertIn("s-1", body.values())
                if call == "permission":
                    self.assertIn("ls", [body.get("command"), body.get("tool_input", {}).get("command")])

    def test_kept_steps_play_again_as_drawn(self):
        played = drawn(501, 200)
        with tempfile.NamedTemporaryFile("w", suffix=".jsonl", delete=False) as f:
            for n, step in enumerate(played, 1):
                # As the walk keeps them: the step with what came of it.
                print(json.dumps({"n": n, "step": step, "note": None, "windows": ["'Quillaro' 440x540+0+0"]},
                                 ensure_ascii=False), file=f)
        try:
            self.assertEqual(steps.load(f.name), played)
        finally:
            os.unlink(f.name)



def record(n, step, *answers, **more):
    return {"n": n, "step": step, "note": None, "windows": [], "answers": list(answers), **more}


def said(answer, session="s-1", text=None, **more):
    found = {"helper": f"claude Stop {session}", "session": session, "answer": answer, **more}
    if text is not None:
        found["text"] = text
    return found


TYPE = lambda text: {"do": "type", "text": text}  # noqa: E731
KEY = lambda key: {"do": "key", "key": key}  # noqa: E731
CLICK = {"do": "click", "window": 3, "at": [0.5, 0.5], "button": 1}
HOOK = {"do": "hook", "agent": "claude", "call": "reply", "session": "s-1"}


class Ledger(unittest.TestCase):
    """Crafted logs: the answer in the last step is the one weighed."""

    def findings(self, *played):
        return ledger.check([record(n, *step) if isinstance(step, tuple) else record(n, step)
                             for n, step in enumerate(played, 1)])

    def test_an_allow_counts_only_after_a_step_that_may_choose_it(self):
        for before, step, answer, found in [
            ((), KEY("Return"), said("allow"), False),
            ((), CLICK, said("allow"), False),
            ((), {"do": "notification", "which": 0, "action": 2}, said("allow"), True),
            ((KEY("Tab"),), KEY("space"), said("allow"), False),
            ((CLICK,), KEY("space"), said("allow"), True),              # a click's focus: Space is text
            ((CLICK,), TYPE("a b"), said("release"), True),             # the Space confirmed an armed End
            ((), KEY("ctrl+BackSpace"), said("none"), True),            # a word's delete removed the chat
            ((), KEY("d"), said("deny"), False),
            ((), KEY("d"), said("allow"), True),
            ((), {"do": "follow", "which": 0, "call": "end"}, said("none"), False),
            ((), {"do": "window", "how": "destroy", "window": 1}, said("allow"), True),
            ((KEY("Return"),), HOOK, said("allow", late=True, at=2), False),   # Return's answer, seen a moment later
            ((KEY("Return"),), HOOK, said("allow", at=2), True),
        ]:
            with self.subTest(before=before, step=step, answer=answer["answer"]):
                findings = self.findings(*before, (step, answer))
                self.assertEqual(bool(findings), found, findings)
                if found:
                    self.assertIn("not chosen", findings[0])

    def test_a_pressed_notification_action_chooses_what_it_names(self):
        press = {"do": "notification", "which": 0, "action": 2}
        self.assertEqual(ledger.check([record(1, press, said("allow"), pressed="allow")]), [])
        self.assertTrue(ledger.check([record(1, press, said("allow"), pressed="deny")]))

    def test_a_reply_is_the_typed_text_byte_for_byte(self):
        write = {"do": "write", "agent": "codex", "session": "s-1", "text": "run the tests"}
        for before, step, text, found in [
            ((), write, "run the tests", False),
            ((), write, "sts", True),                                   # the first keys lost
            ((), write, None, True),                                    # all lost, and Return let it stop
            ((KEY("5"),), write, "5sts", True),
            ((KEY("5"), KEY("6")), write, "56run the tests", False),    # typed after the draft the field kept
            ((KEY("5"), KEY("6")), write, "56", True),                  # the draft sent, the typed text lost
            ((TYPE("run the tests"),), {**write, "text": "yes"}, "run the testys", True),
            ((TYPE("run the tests"),), KEY("Return"), "run the tests", False),
            ((TYPE("run the tests"), TYPE("yes please")), KEY("Return"), "run the testsyes please", False),
            ((TYPE("run the tests"), TYPE("yes please")), KEY("Return"), "run the testys", True),
            ((TYPE("ok"), KEY("BackSpace")), KEY("Return"), "o", False),
            ((TYPE("ok"),), KEY("Return"), "o", True),                  # nothing cut it
            ((), KEY("ctrl+1"), "Continue working.", False),
            ((TYPE("fix it"),), KEY("ctrl+1"), "fix it", True),         # a quick reply's key sends no typed text
        ]:
            with self.subTest(before=before, step=step, text=text):
                answer = said("reply", text=text) if text is not None else said("none")
                findings = self.findings(*before, (step, answer))
                self.assertEqual(bool(findings), found, findings)
                if found:
                    self.assertIn("LEDGER", findings[0])

    def test_a_record_claims_no_answer_the_agent_did_not_get(self):
        gone = {"do": "agent_gone", "which": 0}
        self.assertTrue(ledger.check([record(1, gone, records={"s-1": {"allowed": 1, "replied": []}})]))
        self.assertEqual(ledger.check([record(1, KEY("Return"), said("allow"),
                                              records={"s-1": {"allowed": 1, "replied": []}})]), [])
        self.assertTrue(ledger.check([record(1, KEY("Return"), said("reply", text="ok"),
                                             records={"s-1": {"allowed": 0, "replied": ["okay"]}})]))

    def test_each_agent_s_answer_is_read_as_the_agent_reads_it(self):
        for agent, output, answer in [
            ("claude", '{"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow"}}}',
             {"answer": "allow"}),
            ("codex", '{"decision":"block","reason":"Message from the user, sent via Quillaro: a \\"b\\""}',
             {"answer": "reply", "text": 'a "b"'}),
            ("cursor", '{"permission":"ask"}', {"answer": "ask"}),
            ("cursor", '{"followup_message":"go on"}', {"answer": "reply", "text": "go on"}),
            ("antigravity", '{"decision":"continue","reason":"The user replied through Quillaro. Their new message: '
                            '\\"été\\". Answer it directly, then carry on."}', {"answer": "reply", "text": "été"}),
            ("antigravity", '{"decision":"stop"}', {"answer": "none"}),
            ("claude", "", {"answer": "none"}),
            ("claude", "allow", {"answer": "unread", "output": "allow"}),
        ]:
            with self.subTest(agent=agent, output=output):
                self.assertEqual(agents.answer(agent, output), answer)


if __name__ == "__main__":
    unittest.main()
