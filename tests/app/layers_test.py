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
FLOOR = {room: level for level, rooms in enumerate(FLOORS) for room in rooms}
INCLUDE = re.compile(r'^\s*#\s*include\s+"app/([^"]+)"', re.M)


def room_of(relative):
    parts = pathlib.PurePosixPath(relative).parts
    return parts[0] if len(parts) > 1 else ""


def main(source):
    app = source / "app"
    faults = []
    for path in sorted(app.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        relative = path.relative_to(app).as_posix()
        room = room_of(relative)
        if room not in FLOOR:
            faults.append(f"app/{relative}: app/{room}/ is on no floor of this check")
            continue
        for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            to = room_of(target)
            if to not in FLOOR:
                faults.append(f"app/{relative}: includes app/{target}, in no known folder")
            elif to != room and FLOOR[to] >= FLOOR[room]:
                faults.append(f"app/{relative}: app/{room}/ includes app/{target}, on its floor or above")
            if target.startswith("platform/fake/") and not relative.startswith("platform/fake/"):
                faults.append(f"app/{relative}: includes the fake app/{target}")
            if target.startswith("platform/linux/") and not (
                    relative.startswith("platform/linux/") or room == ""):
                faults.append(f"app/{relative}: names the Linux class app/{target}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} include(s) against the floors of app/")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")))
