"""The floors of a source tree and the one direction of its includes.

A folder may include its own files and the folders of lower floors, never a
folder of its own floor or above. `check` walks a tree's .h and .cpp files
and returns every include that breaks this, plus whatever the caller's own
rule finds in each include.
"""
import pathlib
import re


def room_of(relative):
    parts = pathlib.PurePosixPath(relative).parts
    return parts[0] if len(parts) > 1 else ""


def check(source, tree, floors, rule=None):
    """Faults of source/tree against floors (lowest first). rule(relative,
    room, target, text) may return more faults for one include."""
    floor = {room: level for level, rooms in enumerate(floors) for room in rooms}
    include = re.compile(r'^\s*#\s*include\s+"' + re.escape(tree) + r'/([^"]+)"', re.M)
    root = source / tree
    faults = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        relative = path.relative_to(root).as_posix()
        room = room_of(relative)
        if room not in floor:
            faults.append(f"{tree}/{relative}: {tree}/{room}/ is on no floor of this check")
            continue
        text = path.read_text(encoding="utf-8")
        for target in include.findall(text):
            to = room_of(target)
            if to not in floor:
                faults.append(f"{tree}/{relative}: includes {tree}/{target}, in no known folder")
            elif to != room and floor[to] >= floor[room]:
                faults.append(f"{tree}/{relative}: {tree}/{room}/ includes {tree}/{target}, on its floor or above")
        if rule:
            faults.extend(rule(relative, room, text))
    return faults


def report(tree, faults):
    for fault in faults:
        print(fault)
    print(f"{len(faults)} include(s) against the floors of {tree}/")
    return 1 if faults else 0
