#!/usr/bin/env python3
"""Every declaration of the application lives in namespace quillaro::app.

At file scope a file under app/ may hold only what cannot go inside it:
preprocessor lines, forward declarations of Qt's classes and of C structs
(xcb's), Qt's macros that must stay global, std:: specialisations,
using-directives and the core's own namespace. app/main.cpp, which holds
main(), is left out. Prints the first declaration of each file that breaks
this.
"""
import pathlib
import re
import sys

ALLOWED = re.compile(
    r'^(#|(class|struct) Q(?!VSwitch)[A-Z]\w*;|struct [a-z_]\w*;|Q_DECLARE_(METATYPE|INTERFACE)\b|using namespace |'
    r'namespace quillaro(::app(::\w+)*)?\s*\{|template <>\s*$|struct std::)')


def code_lines(text):
    """The file's lines without comments, strings or character literals."""
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    text = re.sub(r'//[^\n]*', '', text)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', '""', text)
    return text.split('\n')


def file_scope_fault(lines):
    """The first line that declares something at file scope, as (number, text)."""
    depth = 0          # braces open before the line
    skipping = False   # inside a std:: specialisation, which stays global
    for number, line in enumerate(lines, 1):
        stripped = line.strip()
        if depth == 0 and stripped and not skipping:
            if stripped.startswith("struct std::"):
                skipping = True
            elif not ALLOWED.match(stripped):
                return number, stripped
        for brace in re.findall(r"[{}]", line):
            if brace == "{":
                depth += 1
            elif depth:
                depth -= 1
                skipping = skipping and depth > 0
    return None


def check(source):
    faults = []
    root = source / "app"
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        relative = path.relative_to(source).as_posix()
        if relative == "app/main.cpp":
            continue
        fault = file_scope_fault(code_lines(path.read_text(encoding="utf-8")))
        if fault:
            faults.append(f"{relative}:{fault[0]}: outside namespace quillaro::app: {fault[1]}")
    return faults


if __name__ == "__main__":
    faults = check(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "."))
    for fault in faults:
        print(fault)
    print(f"{len(faults)} file(s) declare outside namespace quillaro::app")
    sys.exit(1 if faults else 0)
