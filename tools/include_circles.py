#!/usr/bin/env python3
"""Circles of includes between units (a header and its source taken as one).

Prints the includes between folders, and every circle (a strongly connected
set of units) with the folders it spans. With --check it fails when a circle
spans two folders, or when a circle inside one folder holds more than 12
units and that folder's CMakeLists.txt gives no reason for it in a line that
begins "# Circle of includes:". Run from the project's root:
tools/include_circles.py
"""
import collections
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
# Beyond this many units a circle can no longer be held in the head at once.
LARGEST_CIRCLE = 12
REASON = "# Circle of includes:"


def units(root):
    found = {}
    for top in ("src", "plugins"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith((".h", ".cpp", ".inc")):
                    path = os.path.join(folder, name)
                    rel = os.path.relpath(path, os.path.join(root, "src")) if top == "src" else \
                        os.path.relpath(path, root)
                    found.setdefault(os.path.splitext(rel)[0], []).append(path)
    return found


def folder_of(unit):
    parts = unit.split("/")
    return "/".join(parts[:2]) if parts[0] == "plugins" else parts[0]


def reason_given(root, folder):
    path = os.path.join(root, folder if folder.startswith("plugins/") else os.path.join("src", folder),
                        "CMakeLists.txt")
    if not os.path.isfile(path):
        return False
    with open(path, errors="replace") as lists:
        return any(line.startswith(REASON) and line[len(REASON):].strip() for line in lists)


def strongly_connected(graph):
    index, low, stack, on, result, counter = {}, {}, [], set(), [], [0]
    for start in graph:
        if start in index:
            continue
        work = [(start, iter(graph[start]))]
        index[start] = low[start] = counter[0]; counter[0] += 1
        stack.append(start); on.add(start)
        while work:
            node, edges = work[-1]
            advanced = False
            for nxt in edges:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter[0]; counter[0] += 1
                    stack.append(nxt); on.add(nxt)
                    work.append((nxt, iter(graph[nxt])))
                    advanced = True
                    break
                if nxt in on:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                members = []
                while True:
                    member = stack.pop(); on.discard(member); members.append(member)
                    if member == node:
                        break
                result.append(members)
    return result


def main():
    root = os.getcwd()
    found = units(root)
    graph = {unit: set() for unit in found}
    between = 0
    for unit, paths in found.items():
        for path in paths:
            with open(path, errors="replace") as source:
                for header in INCLUDE.findall(source.read()):
                    target = os.path.splitext(header)[0]
                    if target in graph and target != unit:
                        graph[unit].add(target)
                        if folder_of(target) != folder_of(unit):
                            between += 1
    print(f"includes between folders: {between}")
    crossing = 0
    too_large = []
    for members in sorted(strongly_connected(graph), key=len, reverse=True):
        if len(members) < 2:
            continue
        folders = sorted({folder_of(m) for m in members})
        if len(folders) > 1:
            crossing += 1
        elif len(members) > LARGEST_CIRCLE and not reason_given(root, folders[0]):
            too_large.append(f"{folders[0]} ({len(members)} units)")
        print(f"circle of {len(members)} units over {len(folders)} folder(s): {', '.join(folders)}")
        if "-v" in sys.argv:
            print("    " + " ".join(sorted(members)))
    if "--check" in sys.argv and (crossing or too_large):
        faults = []
        if crossing:
            faults.append(f"{crossing} circle(s) span two folders or more")
        if too_large:
            faults.append(f"circles of more than {LARGEST_CIRCLE} units without a reason in their folder's "
                          f"CMakeLists.txt: {', '.join(too_large)}")
        sys.exit("; ".join(faults))


if __name__ == "__main__":
    main()
