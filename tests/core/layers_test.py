#!/usr/bin/env python3
"""The core's folders and the one direction of their includes.

The core sits below every program: it includes no Qt and nothing of the
helper, the host or the application. Inside it, a folder includes only its
own files and the folders of lower floors: the model never reaches into the
hook channel, nothing but the service includes the service. Prints every
include that breaks this.
"""
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "support"))
import floors  # noqa: E402

# Lowest first. Folders on one floor do not include each other.
FLOORS = [
    ["base"],                                  # text, files, clocks, queues, processes
    ["json"],                                  # the one JSON value, its parser and printers
    ["model"],                                 # the agents' vocabulary, sessions, chats' timelines, paths
    ["gating"],                                # how a command is judged: its words, its programs, their files, its risk
    ["settings", "hook", "avatar", "sound"],   # the user's settings; the hook channel; the mascot's file; the synthesised sounds
    ["records", "connections"],                # the agents' own files read; hooks installed in them
    ["service"],                               # the session service over all of them
]
OUTSIDE = re.compile(r'^\s*#\s*include\s+[<"]((?:app|hook|service_host)/[^">]+|Q[A-Za-z]+(?:/[^">]*)?)[">]', re.M)


def outside_rule(relative, room, text):
    return [f"core/{relative}: includes {target}, outside the core" for target in OUTSIDE.findall(text)]


if __name__ == "__main__":
    source = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    sys.exit(floors.report("core", floors.check(source, "core", FLOORS, outside_rule)))
