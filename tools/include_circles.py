#!/usr/bin/env python3
"""Circles of includes between units (a header and its source taken as one).

Prints the includes between folders, and every circle (a strongly connected
set of units) with the folders it spans. With --check it fails when a circle
spans two folders, or when a circle inside one folder holds more than 12
units and that folder's CMakeLists.txt gives no reason for it in a line that
begins "# Circle of includes:". Run from the project's root:
tools/include_circles.py

An include is looked up as the compiler looks for it: in the including
file's folder, then in the include folders (as the CMakeLists give them) of
each target whose compiles reach the file, through its sources or the
headers they include. A file no compile reaches looks where the sources of
its folder look.
"""
import os
import re
import sys

import cmake_targets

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


def include_edges(paths, compiled):
    """{path: {include: {file it names}}}, each include looked up as every
    compile that reaches the file looks for it."""
    headers, reached, edges = {}, {path: set() for path in paths}, {path: {} for path in paths}

    def spread(work):
        while work:
            path, folders = work.pop()
            if path not in headers:
                with open(path, errors="replace") as source:
                    headers[path] = INCLUDE.findall(source.read())
            for header in headers[path]:
                found = lookup(header, (os.path.dirname(path),) + folders)
                if found is None:
                    continue
                edges[path].setdefault(header, set()).add(found)
                if found in reached and folders not in reached[found]:
                    reached[found].add(folders)
                    work.append((found, folders))

    def seed(path, lists):
        reached[path].update(lists)
        return [(path, folders) for folders in lists]

    spread([item for path in paths for item in seed(path, [tuple(f) for f in compiled.get(path, [])])])
    # A file no compile reaches (a header nothing includes yet) looks where
    # the sources of its folder look.
    spread([item for path in paths if not reached[path] for item in seed(path, folder_lists(path, compiled))])
    return edges


def folder_lists(path, compiled):
    folder = os.path.dirname(path)
    while True:
        lists = []
        for source, folders in compiled.items():
            if os.path.dirname(source) == folder and tuple(folders) not in lists:
                lists.append(tuple(folders))
        parent = os.path.dirname(folder)
        if lists or parent == folder:
            return lists or [()]
        folder = parent


def lookup(header, folders):
    """The file the compiler takes for an include: the first folder's that exists."""
    for folder in folders:
        candidate = os.path.normpath(os.path.join(folder, header))
        if os.path.isfile(candidate):
            return candidate
    return None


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
    unit_of = {os.path.abspath(path): unit for unit, paths in found.items() for path in paths}
    edges = include_edges(list(unit_of), cmake_targets.search_folders(root))
    graph = {unit: set() for unit in found}
    between = 0
    for path, includes in edges.items():
        unit = unit_of[path]
        for named in includes.values():
            for target in {unit_of.get(f) for f in named} - {None, unit}:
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
