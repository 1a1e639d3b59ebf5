#!/usr/bin/env python3
"""Writes hook/startup_order.txt: the functions and data that quillaro-hook
touches on its common paths, for the linker to lay out side by side.

Every page the helper touches first costs a page fault, and on a virtual
machine a fault costs tens of microseconds. Left in link order, the few
hundred functions a call runs are spread over two megabytes of libc, the C++
runtime and the core; laid out together they fit in a few pages.

Usage: scripts/hook_startup_order.py [BUILD_DIR]   (needs valgrind)

Runs the helper of BUILD_DIR under valgrind for calls that the service
answers at once and for one with no service listening,
its parent named like the agent as under Claude Code. Lists what ran
(callgrind) and the data it read or wrote (lackey), with every processor
variant of the string functions whose variant valgrind picked, since the real
processor may pick another. Run it again after changing what the helper does
at start; a listed name that no longer exists is only skipped by the linker.
"""
import bisect
import os
import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PAYLOAD = ('{"session_id":"order-1","cwd":"/home/user/src/project","hook_event_name":"%s","tool_name":"Bash",'
           '"tool_input":{"command":"npm test","description":"Run the tests"},'
           '"tool_response":{"stdout":"ok","stderr":"","interrupted":false},"tool_use_id":"toolu_1"}')
# Agents mostly run in an editor's terminal, whose variables the helper reads.
EDITOR_TERMINAL = {"PATH": "/usr/bin:/bin", "TERM": "xterm-256color", "TERM_PROGRAM": "vscode", "CLAUDECODE": "1"}
# libc's string functions come in one variant per instruction set.
VARIANT = re.compile(r'^(__[a-z0-9]+)_(avx|evex|sse|ssse|erms)')


def start_host(build, home):
    env = {"HOME": home, "PATH": "/usr/bin:/bin"}
    host = subprocess.Popen([str(build / "bin/quillaro-service-host"), "--home", home], env=env,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    if host.stdout.readline().strip() != "ready":
        sys.exit("hook_startup_order: the service host did not start")
    return host


def run_helper(build, home, event, tool, out):
    """One call under valgrind's `tool`, from a parent whose argv[0] is "claude"."""
    helper = build / "bin/quillaro-hook"
    option = {"callgrind": ["--demangle=no", f"--callgrind-out-file={out}"],
              "lackey": ["--trace-mem=yes", f"--log-file={out}"]}[tool]
    command = " ".join(["valgrind", "-q", f"--tool={tool}", *option, str(helper),
                        "--agent", "claude", "--event", event, ">/dev/null; true"])
    subprocess.run(["claude", "-c", command], executable="/bin/bash", input=PAYLOAD % event, text=True, check=True,
                   env={**EDITOR_TERMINAL, "QUILLARO_HOME": home})


def functions_run(paths):
    names = set()
    for path in paths:
        for line in open(path, errors="replace"):
            m = re.match(r"c?fn=\(\d+\) (\S+)", line)
            if m and not m.group(1).startswith("0x"):
                names.add(re.sub(r"'\d+$", "", m.group(1)))
    return names


def data_touched(paths, symbols):
    """The data symbols that the traced loads and stores fall in, in order of first touch."""
    data = sorted((address, size, name) for address, size, kind, name in symbols if kind in "dDbBrRvVuG")
    starts = [entry[0] for entry in data]
    touched = {}
    for path in paths:
        for line in open(path, errors="replace"):
            m = re.match(r" [LSM] ([0-9a-f]+),", line)
            if not m:
                continue
            address = int(m.group(1), 16)
            i = bisect.bisect_right(starts, address) - 1
            if i >= 0 and address < data[i][0] + max(data[i][1], 1):
                touched.setdefault(data[i][2], None)
    return list(touched)


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build").resolve()
    debug = build / "bin/quillaro-hook.debug"
    symbols = []
    for line in subprocess.run(["nm", "-S", "--defined-only", str(debug)], capture_output=True, text=True,
                               check=True).stdout.splitlines():
        parts = line.split()
        if len(parts) == 3:  # no size stated, as for the C runtime's own start-up code
            parts.insert(1, "0")
        if len(parts) == 4:
            symbols.append((int(parts[0], 16), int(parts[1], 16), parts[2], parts[3]))

    with tempfile.TemporaryDirectory() as served, tempfile.TemporaryDirectory() as unserved, \
            tempfile.TemporaryDirectory() as traces:
        host = start_host(build, served)
        try:
            runs = [(served, "PostToolUse"), (served, "PreToolUse"), (unserved, "PostToolUse")]
            calls, memory = [], []
            for n, (home, event) in enumerate(runs):
                for tool, into in (("callgrind", calls), ("lackey", memory)):
                    out = f"{traces}/{tool}.{n}"
                    run_helper(build, home, event, tool, out)
                    into.append(out)
        finally:
            host.stdin.close()
            host.terminate()
            host.wait()
        ran = functions_run(calls)
        data = data_touched(memory, symbols)

    defined = {name for _, _, kind, name in symbols if kind in "tTwWiI"}
    # A variant's family from its own name (__memcpy_avx_unaligned) or from
    # its resolver's (strcmp_ifunc, or strcmp itself as an indirect symbol).
    families = set()
    for name in ran:
        if m := VARIANT.match(name):
            families.add(m.group(1))
        else:
            families.add("__" + name.removesuffix("_ifunc").lstrip("_"))
    variants = {other for other in defined if (m := VARIANT.match(other)) and m.group(1) in families}
    # The C runtime's start-up frames, which callgrind does not name.
    start_up = {"_start", "__libc_start_main_impl", "__libc_start_call_main", "frame_dummy", "register_tm_clones"}
    functions = sorted((ran | start_up) & defined - variants)
    # Then the variants of today's processors, AVX-512 first and AVX2 next, so
    # that those a processor picks lie together; older ones stay where they are.
    def rank(name):
        return (0 if "evex" in name or "avx512" in name else 1, name)
    functions += sorted((v for v in variants if "avx" in v or "evex" in v), key=rank)

    out = ROOT / "hook/startup_order.txt"
    with open(out, "w") as f:
        f.write("# What quillaro-hook touches on its common paths, laid out together by the linker\n"
                "# (--symbol-ordering-file). Made by scripts/hook_startup_order.py: run it again\n"
                "# after changing what the helper does at start.\n")
        f.write("".join(name + "\n" for name in functions + data))
    print(f"{out}: {len(functions)} functions, {len(data)} data objects")


if __name__ == "__main__":
    main()
