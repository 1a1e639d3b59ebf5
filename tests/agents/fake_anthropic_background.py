#!/usr/bin/env python3
"""The shared agents' fake_anthropic.py (in $AGENTS_DIR) with the main conversation ending its turn
--end-delay seconds late: with --subagents N the model starts N sub-agents at once, which the interactive
Claude Code runs in the background, and their permission requests then come before the main agent's Stop,
as they do when a real model takes its time. Every other option is the shared server's.

Usage: fake_anthropic_background.py --end-delay S [fake_anthropic.py's options]
"""
import importlib.util
import json
import os
import sys
import time

spec = importlib.util.spec_from_file_location("fake_anthropic", os.path.join(os.environ["AGENTS_DIR"], "fake_anthropic.py"))
fake = importlib.util.module_from_spec(spec)
spec.loader.exec_module(fake)

at = sys.argv.index("--end-delay")
END_DELAY = float(sys.argv[at + 1])
del sys.argv[at:at + 2]
plan = fake.plan_reply


def ends_late(body):
    blocks, stop = plan(body)
    # The main conversation has the sub-agent tool; a sub-agent's starts with its prompt.
    main = (fake.has_tool(body, "Task") or fake.has_tool(body, "Agent")) and \
        "Run the command (helper" not in json.dumps(body.get("messages") or [])[:4000]
    if main and stop == "end_turn":
        time.sleep(END_DELAY)
    return blocks, stop


fake.plan_reply = ends_late
fake.main()
