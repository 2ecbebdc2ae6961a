#!/usr/bin/env python3
"""Compiles every source of src/ on its own (syntax only), as a build without
unity batches and precompiled headers would: a source that leans on what an
earlier file of its batch included fails here.

    tools/check_sources_alone.py BUILD_FOLDER [jobs]

BUILD_FOLDER is a configured and built folder (its compile_commands.json and
the generated moc files are used). A source outside the batches is compiled
alone by the build itself and left out; the others take the library's line
with the source in place of the batch."""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys


def alone(command, source):
    """The compile line for source alone: no output, no precompiled header."""
    args = shlex.split(command)
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-c", "-include"):
            skip = True
            continue
        if a == "-Winvalid-pch" or a.startswith("-O"):
            continue
        out.append(a)
    return out + ["-fsyntax-only", source]


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = sys.argv[1]
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count() or 2
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    src = os.path.join(root, "src")
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    own = {}
    library = None
    for e in entries:
        path = os.path.normpath(os.path.join(e["directory"], e["file"]))
        own[path] = e
        if library is None and "/krvn.dir/" in e.get("output", e["command"]) and "unity_krvn_" in path:
            library = e
    if library is None:
        print("no batch of the library in %s/compile_commands.json" % build, file=sys.stderr)
        return 2
    sources = []
    for folder, _, files in os.walk(src):
        if os.path.relpath(folder, src).split(os.sep)[0] == "app":
            continue
        sources += [os.path.join(folder, n) for n in files if n.endswith(".cpp")]
    sources = sorted(s for s in sources if s not in own)

    def check(source):
        e = library
        r = subprocess.run(alone(e["command"], source), cwd=e["directory"], capture_output=True, text=True)
        return source, r.returncode, r.stderr

    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for source, rc, err in pool.map(check, sources):
            if rc != 0:
                failed.append(os.path.relpath(source, root))
                sys.stderr.write(err)
    if failed:
        print("These sources do not compile on their own:", *failed, sep="\n  ", file=sys.stderr)
        return 1
    print("%d sources compile on their own." % len(sources))
    return 0


if __name__ == "__main__":
    sys.exit(main())
