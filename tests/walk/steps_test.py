#!/usr/bin/env python3
"""The walk's steps follow from the seed alone, and a file of kept steps plays
the same steps again: what a finding's seed or file is worth."""

import json
import os
import random
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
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
                         {"key", "type", "click", "drag", "outside", "hook", "agent_gone", "second_launch", "tray",
                          "resize", "layout", "probe"})
        for step in played:
            self.assertTrue(steps.describe(step))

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


if __name__ == "__main__":
    unittest.main()
