"""The chats the program saved, read back as the program reads them: its
sessions.json, then the changes its journal beside it holds since that file,
one whole JSON line each (a chat's record as it now stands, or that it was
removed). Lines naming a file ({"follows": ...}) say which: a journal is
read from after the last line naming this sessions.json by its length and
the XXH64 hash of its bytes; one of an older build, which names none so,
from after its first line when that names this file's device and inode. A
line cut short by a write under way is not read."""

import json
import os
import struct

_P1 = 0x9E3779B185EBCA87
_P2 = 0xC2B2AE3D27D4EB4F
_P3 = 0x165667B19E3779F9
_P4 = 0x85EBCA77C2B2AE63
_P5 = 0x27D4EB2F165667C5
_MASK = (1 << 64) - 1


def _rotl(value, bits):
    return ((value << bits) | (value >> (64 - bits))) & _MASK


def _round(lane, word):
    return _rotl((lane + word * _P2) & _MASK, 31) * _P1 & _MASK


def xxh64(data):
    """The XXH64 hash (seed 0) of `data`."""
    length, at = len(data), 0
    if length >= 32:
        lanes = [(_P1 + _P2) & _MASK, _P2, 0, (-_P1) & _MASK]
        while at + 32 <= length:
            words = struct.unpack_from("<4Q", data, at)
            lanes = [_round(lane, word) for lane, word in zip(lanes, words)]
            at += 32
        h = (_rotl(lanes[0], 1) + _rotl(lanes[1], 7) + _rotl(lanes[2], 12) + _rotl(lanes[3], 18)) & _MASK
        for lane in lanes:
            h = ((h ^ _round(0, lane)) * _P1 + _P4) & _MASK
    else:
        h = _P5
    h = (h + length) & _MASK
    while at + 8 <= length:
        h = (_rotl(h ^ _round(0, struct.unpack_from("<Q", data, at)[0]), 27) * _P1 + _P4) & _MASK
        at += 8
    if at + 4 <= length:
        h = (_rotl(h ^ (struct.unpack_from("<I", data, at)[0] * _P1 & _MASK), 23) * _P2 + _P3) & _MASK
        at += 4
    while at < length:
        h = _rotl(h ^ (data[at] * _P5 & _MASK), 11) * _P1 & _MASK
        at += 1
    h ^= h >> 33
    h = h * _P2 & _MASK
    h ^= h >> 29
    h = h * _P3 & _MASK
    return h ^ (h >> 32)


def _json_or_none(text):
    try:
        return json.loads(text)
    except ValueError:
        return None


def _follows(line):
    """What a line naming a file names; None for a chat's line."""
    if not line.startswith('{"follows":'):
        return None
    value = _json_or_none(line)
    follows = value.get("follows") if isinstance(value, dict) else None
    return follows if isinstance(follows, dict) else {}


def _lines_after(lines, data, identity):
    """The journal's lines after the last one naming the file; None when it follows another."""
    named = [(i, f) for i, f in enumerate(_follows(line) for line in lines) if f is not None]
    content = [(i, f) for i, f in named if "xxh64" in f]
    if content:
        this = {"bytes": len(data), "xxh64": "%016x" % xxh64(data)}
        matching = [i for i, f in content if f == this]
        return lines[matching[-1] + 1:] if matching else None
    older = {"device": identity.st_dev, "inode": identity.st_ino}
    return lines[1:] if named and named[0] == (0, older) else None


def saved_chats(state):
    """The saved chats' records in the state folder `state`; None before the
    first save (or while sessions.json is being replaced)."""
    path = os.path.join(state, "sessions.json")
    try:
        with open(path, "rb") as f:
            identity = os.fstat(f.fileno())
            data = f.read()
        records = json.loads(data)
    except (OSError, ValueError):
        return None
    if not isinstance(records, list):
        return []
    try:
        with open(os.path.join(state, "sessions.journal")) as f:
            lines = f.read().split("\n")[:-1]
    except OSError:
        lines = []
    changes = _lines_after(lines, data, identity) or []
    by_id = {(r.get("key") or {}).get("id"): r for r in records if isinstance(r, dict)}
    for line in changes:
        change = _json_or_none(line)
        if not isinstance(change, dict) or "follows" in change:
            continue
        if isinstance(change.get("removed"), dict):
            by_id.pop(change["removed"].get("id"), None)
        elif isinstance(change.get("key"), dict):
            by_id[change["key"].get("id")] = change
    return list(by_id.values())
