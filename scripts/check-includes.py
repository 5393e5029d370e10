#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Fails when an include runs against the dependency list of README.md.

The list follows the line "What depends on what" in README.md: indented lines
of the form `FOLDER, ... -> FOLDER, ...` (several rules on a line are joined
by `;`, a line without `->` continues the one before, remarks in parentheses
are ignored, `(nothing)` names no folder).
`X/...` stands for X and every folder below it, `*` for any folder. A file may
include files of its own folder and of the folders its rule names, nothing
else. The list itself must not run in a circle, and every folder it names
must exist, so that it stays true as folders move.

Usage: check-includes.py [PROJECT_ROOT]
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = (".cpp", ".h", ".cc", ".hpp")


def read_rules(readme):
    """{source pattern: [target patterns]} from the README's list."""
    lines = open(readme, encoding="utf-8").read().splitlines()
    try:
        start = next(i for i, line in enumerate(lines) if line.startswith("What depends on what"))
    except StopIteration:
        sys.exit(f"{readme}: no 'What depends on what' list")
    rules = {}
    at = start + 1
    while at < len(lines) and not lines[at].startswith("    "):
        at += 1  # the list's explanation
    last = []  # the targets a line without '->' continues
    while at < len(lines) and lines[at].startswith("    "):
        for rule in lines[at].split(";"):
            rule = re.sub(r"\([^)]*\)", "", rule).strip()
            if not rule:
                continue
            sources, targets = rule.split("->", 1) if "->" in rule else ("", rule)
            names = [t.strip() for t in targets.split(",") if t.strip()]
            if not sources.strip():
                last.extend(names)
                continue
            last = names
            for source in (s.strip() for s in sources.split(",")):
                if source in rules:
                    sys.exit(f"{readme}:{at + 1}: {source} has two rules")
                rules[source] = last
        at += 1
    if not rules:
        sys.exit(f"{readme}: the dependency list is empty")
    return rules


def covers(pattern, folder):
    if pattern == "*":
        return True
    if pattern.endswith("/..."):
        base = pattern[:-4]
        return folder == base or folder.startswith(base + "/")
    return folder == pattern


def rule_of(rules, folder):
    """The rule for a folder: its own, else the nearest `X/...` above it."""
    if folder in rules:
        return folder
    wide = [p for p in rules if p.endswith("/...") and covers(p, folder)]
    return max(wide, key=len) if wide else None


def source_files(root):
    for parent, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build")))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(parent, name)
                yield os.path.relpath(path, root).replace(os.sep, "/")


def included_folder(root, including, name):
    """The folder of a project file an include names; None for other files."""
    for candidate in (name, os.path.join(os.path.dirname(including), name)):
        if os.path.isfile(os.path.join(root, candidate)):
            return os.path.dirname(os.path.normpath(candidate)).replace(os.sep, "/")
    return None


def circles(rules):
    """Folders of the list that reach themselves again through it."""
    graph = {s: [t for t in ts if t != "*"] for s, ts in rules.items()}
    found, state = [], {}

    def visit(node, path):
        state[node] = "open"
        for target in graph.get(node, []):
            if state.get(target) == "open":
                found.append(" -> ".join(path[path.index(target):] + [target]))
            elif target not in state:
                visit(target, path + [target])
        state[node] = "done"

    for node in sorted(graph):
        if node not in state:
            visit(node, [node])
    return found


def check(root):
    readme = os.path.join(root, "README.md")
    rules = read_rules(readme)
    faults = []
    for pattern in sorted(set(rules) | {t for ts in rules.values() for t in ts}):
        folder = pattern[:-4] if pattern.endswith("/...") else pattern
        if pattern != "*" and not os.path.isdir(os.path.join(root, folder)):
            faults.append(f"README.md names {pattern}, which is no folder")
    faults += [f"README.md's list runs in a circle: {c}" for c in circles(rules)]
    for path in source_files(root):
        folder = os.path.dirname(path)
        rule = rule_of(rules, folder)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = included_folder(root, path, match.group(1))
                if target is None or target == folder:
                    continue
                if rule is None:
                    faults.append(f"{path}:{number}: {folder or '.'} is not in README.md's list")
                    break
                if not any(covers(p, target) for p in rules[rule]):
                    allowed = ", ".join(rules[rule]) or "nothing"
                    faults.append(f"{path}:{number}: includes {match.group(1)}, but {rule} "
                                  f"may include only {allowed}")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = check(os.path.abspath(root))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) against README.md's dependency list ('What depends on what')")
        return 1
    print("every include follows README.md's dependency list")
    return 0


if __name__ == "__main__":
    sys.exit(main())
