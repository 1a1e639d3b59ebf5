"""The chats the program saved, read back as the program reads them: its
sessions.json, then the changes its journal beside it holds since that file
(after a first line naming the file it follows, one whole JSON line each: a
chat's record as it now stands, or that it was removed). A line cut short by
a write under way is not read."""

import json
import os


def _json_or_none(text):
    try:
        return json.loads(text)
    except ValueError:
        return None


def saved_chats(state):
    """The saved chats' records in the state folder `state`; None before the
    first save (or while sessions.json is being replaced)."""
    path = os.path.join(state, "sessions.json")
    try:
        with open(path) as f:
            identity = os.fstat(f.fileno())
            records = json.load(f)
    except (OSError, ValueError):
        return None
    if not isinstance(records, list):
        return []
    try:
        with open(os.path.join(state, "sessions.journal")) as f:
            lines = f.read().split("\n")[:-1]
    except OSError:
        lines = []
    follows = {"device": identity.st_dev, "inode": identity.st_ino}
    if not lines or _json_or_none(lines[0]) != {"follows": follows}:
        return records
    by_id = {(r.get("key") or {}).get("id"): r for r in records if isinstance(r, dict)}
    for line in lines[1:]:
        change = _json_or_none(line)
        if not isinstance(change, dict):
            continue
        if isinstance(change.get("removed"), dict):
            by_id.pop(change["removed"].get("id"), None)
        elif isinstance(change.get("key"), dict):
            by_id[change["key"].get("id")] = change
    return list(by_id.values())
