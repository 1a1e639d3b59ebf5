#!/usr/bin/env python3
"""The application's folders and the one direction of their includes.

A folder may include its own files and the folders of lower floors, never a
folder of its own floor or above: the views never include each other, the
windows never include a view, the kit never includes the mascot. Only the
Linux platform's own assembly and the composition root name the Linux
classes; only tests name the fakes. Prints every include that breaks this.
"""
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "support"))
import floors  # noqa: E402

# Lowest first. Folders on one floor do not include each other.
FLOORS = [
    ["base"],                                  # time and threads
    ["look", "platform"],                      # palette, motion, fonts; the desktop's services
    ["attachments"],                           # the attached files
    ["store"],                                 # what the views read, the actions they call
    ["delivery", "kit", "mascot"],             # alerts; shared widgets; the mascot
    ["windows"],                               # the shell's windows, hosting views they are handed
    ["shell"],                                 # start-up and the controller
    ["popup", "panel", "chat", "settings", "onboarding"],  # the views
    [""],                                      # the composition root: app/*.cpp beside main.cpp
]
PLATFORM = re.compile(r'^\s*#\s*include\s+"app/(platform/(?:fake|linux)/[^"]+)"', re.M)


def platform_rule(relative, room, text):
    faults = []
    for target in PLATFORM.findall(text):
        if target.startswith("platform/fake/") and not relative.startswith("platform/fake/"):
            faults.append(f"app/{relative}: includes the fake app/{target}")
        if target.startswith("platform/linux/") and not (
                relative.startswith("platform/linux/") or room == ""):
            faults.append(f"app/{relative}: names the Linux class app/{target}")
    return faults


if __name__ == "__main__":
    source = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    sys.exit(floors.report("app", floors.check(source, "app", FLOORS, platform_rule)))
