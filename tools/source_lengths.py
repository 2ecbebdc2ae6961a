#!/usr/bin/env python3
"""Sources too long to hold in the head: every C++ source and header of src/,
plugins/, tests/, bench/ and fuzz/ over 1,500 lines, longest first. With
--check it fails when there is one. Run from the project's root (or a
fixture's): tools/source_lengths.py [--check]
"""
import os
import sys

LONGEST = 1500
TOPS = ("src", "plugins", "tests", "bench", "fuzz")


def main():
    root = os.getcwd()
    long_ones = []
    for top in TOPS:
        for folder, subfolders, names in os.walk(os.path.join(root, top)):
            # The checks' own fixtures are small trees of their own.
            subfolders[:] = [s for s in subfolders if s != "fixtures"]
            for name in names:
                if name.endswith((".h", ".cpp", ".inc")):
                    path = os.path.join(folder, name)
                    with open(path, errors="replace") as source:
                        lines = sum(1 for _ in source)
                    if lines > LONGEST:
                        long_ones.append((lines, os.path.relpath(path, root)))
    for lines, path in sorted(long_ones, reverse=True):
        print(f"{path}: {lines} lines, more than {LONGEST}")
    if "--check" in sys.argv and long_ones:
        sys.exit(f"{len(long_ones)} source(s) of more than {LONGEST} lines")


if __name__ == "__main__":
    main()
