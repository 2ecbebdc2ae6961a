#!/usr/bin/env python3
"""Batches of source files that can be compiled as one (unity build).

A unity batch puts several files into one translation unit, so a name a file
keeps to itself (anonymous namespace, static, a constant, an enumerator, a
macro) meets the names of the other files of its batch. This script reads each
file, finds the names it defines at namespace scope and every identifier it
uses, and packs the files of each folder into batches of at most N files in
which no file defines a name that another file of the batch defines or uses.
The scan is a tokenizer, not a compiler: it errs on the side of a clash, which
only costs a smaller batch.

  unity_groups.py BATCH OUTPUT ROOT [-I DIR]... FILE...

writes one line "group;file" per .cpp file to OUTPUT; a group is named after
the file's folder below ROOT and a running number. Headers named in
#include "..." are looked for beside the file and in each DIR.
"""

import os
import re
import sys

TOKEN = re.compile(r"[A-Za-z_]\w*|\d[\w.']*|::|->|\S")
COMMENTS_AND_LITERALS = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
    re.S)
KEYWORDS = {
    "alignas", "auto", "bool", "char", "class", "const", "constexpr", "consteval", "constinit",
    "decltype", "double", "enum", "extern", "float", "inline", "int", "long", "namespace",
    "noexcept", "operator", "short", "signed", "static", "struct", "template", "thread_local",
    "typedef", "typename", "union", "unsigned", "using", "void", "volatile", "return", "if",
    "else", "for", "while", "do", "switch", "case", "default", "break", "continue", "sizeof",
    "this", "true", "false", "nullptr", "new", "delete", "public", "private", "protected",
    "virtual", "override", "final", "friend", "explicit", "mutable", "register", "static_assert",
    "static_cast", "reinterpret_cast", "const_cast", "dynamic_cast", "try", "catch", "throw",
    "goto", "requires", "concept", "co_await", "co_return", "co_yield", "export", "module",
    "import", "std", "krvn", "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t",
    "uint32_t", "uint64_t", "size_t",
}


def strip(text):
    """Comments and literals out, preprocessor lines split off."""
    def blank(m):
        s = m.group(0)
        if s[0] in '"R':
            return '""'
        if s[0] == "'":
            return "''"
        return "\n" * s.count("\n")  # a comment: keep the line count
    text = COMMENTS_AND_LITERALS.sub(blank, text)
    code, macros = [], set()
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.lstrip().startswith("#"):
            full = line
            while full.endswith("\\") and i + 1 < len(lines):
                i += 1
                full = full[:-1] + " " + lines[i]
            m = re.match(r"\s*#\s*define\s+(\w+)", full)
            if m:
                macros.add(m.group(1))
        else:
            code.append(line)
        i += 1
    return "\n".join(code), macros


def skip_template_header(tokens, i):
    """Index after 'template <...>' starting at tokens[i] == 'template'."""
    j = i + 1
    if j < len(tokens) and tokens[j] == "<":
        depth = 0
        while j < len(tokens):
            t = tokens[j]
            if t == "<":
                depth += 1
            elif t == ">":
                depth -= 1
            elif t == ">>":
                depth -= 2
            elif t in "({":
                break
            j += 1
            if depth <= 0:
                break
    return j


def name_of_statement(stmt, ends_with_brace):
    """The name a namespace-scope statement defines, or None."""
    toks = []
    i = 0
    while i < len(stmt):
        if stmt[i] == "template":
            i = skip_template_header(stmt, i)
            continue
        toks.append(stmt[i])
        i += 1
    if not toks:
        return None
    if toks[0] in ("extern", "friend", "static_assert"):
        return None
    if toks[0] == "using":
        if len(toks) > 1 and toks[1] == "namespace":
            return None
        if "=" in toks:
            return toks[1]
        return None  # a using-declaration: names_in keeps it apart
    if toks[0] == "typedef":
        idents = [t for t in toks if re.match(r"[A-Za-z_]\w*$", t) and t not in KEYWORDS]
        return idents[-1] if idents else None
    for kw in ("struct", "class", "union", "enum"):
        if toks[0] == kw or (kw in toks[:3] and "(" not in toks and "=" not in toks):
            k = toks.index(kw) + 1
            while k < len(toks) and (toks[k] in ("class", "struct", "alignas") or toks[k] == "["):
                k += 1
            if k < len(toks) and re.match(r"[A-Za-z_]\w*$", toks[k]):
                # "struct X;" only declares; "struct X {" or "struct X : B {" defines.
                return toks[k] if ends_with_brace else None
            return None
    first_paren = toks.index("(") if "(" in toks else len(toks)
    first_eq = toks.index("=") if "=" in toks else len(toks)
    cut = min(first_paren, first_eq)
    for end in (cut, len(toks)):
        k = end - 1
        while k >= 0 and toks[k] in ("[", "]") or (k >= 0 and re.match(r"\d", toks[k])):
            k -= 1
        if k >= 0 and re.match(r"[A-Za-z_]\w*$", toks[k]) and toks[k] not in KEYWORDS:
            if k > 0 and toks[k - 1] == "::":
                return None  # defines a member or a name declared elsewhere
            if first_paren == k + 1 and toks[k].isupper() and "_" in toks[k] or toks[k] in (
                    "TEST", "Q_OBJECT"):
                return None  # a macro call such as TEST_F(...)
            return toks[k]
        if end == cut:
            break
    return None


def function_like(stmt):
    head = stmt[:stmt.index("{...}")] if "{...}" in stmt else stmt
    if "(" not in head:
        return False
    return "=" not in head[:head.index("(")]


INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
HEADERS = {}  # path -> (identifiers, included paths)


def resolve(name, here, include_dirs):
    for d in [here] + include_dirs:
        candidate = os.path.normpath(os.path.join(d, name))
        if os.path.isfile(candidate):
            return candidate
    return None


def header_identifiers(path, include_dirs):
    """(names, own): the names a project header and the headers it includes
    declare at namespace scope (a file-local name of one file that a header
    of another file declares is ambiguous or clashes there), and for each
    name those headers define for themselves (constants, types, macros), the
    headers that define it: two headers that define one name apart clash
    when two files of a batch include one each."""
    seen, todo, names, own = set(), [path], set(), {}
    while todo:
        h = todo.pop()
        if h in seen:
            continue
        seen.add(h)
        if h not in HEADERS:
            with open(h, encoding="utf-8", errors="replace") as f:
                raw = f.read()
            declared, _, _ = names_in(raw, every_name=True)
            defined, _, usings = names_in(raw, every_name=False)
            found = [resolve(n, os.path.dirname(h), include_dirs) for n in INCLUDE.findall(raw)]
            HEADERS[h] = (declared, defined, usings, [x for x in found if x])
        ids, defined, usings, includes = HEADERS[h]
        names |= ids | set(usings)
        for name in defined:
            own.setdefault(name, set()).add(h)
        for name, target in usings.items():
            own.setdefault(name, set()).add(target)
        todo.extend(includes)
    return names, own


def scan(path, include_dirs=()):
    """(names a file keeps to itself, names it uses or sees declared, the
    names its headers define with the headers that define them)."""
    with open(path, encoding="utf-8", errors="replace") as f:
        raw = f.read()
    defined, used, usings = names_in(raw, every_name=False)
    header_own = {name: {target} for name, target in usings.items()}
    for name in INCLUDE.findall(raw):
        header = resolve(name, os.path.dirname(path), list(include_dirs))
        if header:
            names, own = header_identifiers(header, list(include_dirs))
            used |= names
            for n, hs in own.items():
                header_own.setdefault(n, set()).update(hs)
    return defined, used, header_own


def names_in(raw, every_name):
    """(names defined at namespace scope, identifiers used) of a text; with
    every_name, also the names with external linkage and the declarations."""
    code, macros = strip(raw)
    tokens = TOKEN.findall(code)
    defined = set(macros)
    used = set()
    usings = {}
    for k, t in enumerate(tokens):
        if re.match(r"[A-Za-z_]", t) and not (k > 0 and tokens[k - 1] in (".", "->")):
            used.add(t)
    # Scope stack: "ns" for namespaces (and extern "C"), "enum" (unscoped),
    # "other" for class bodies, function bodies and initialisers.
    stack = []
    stmt = []
    anon = []  # depths of the stack at which an anonymous namespace opened

    def local(statement, ends_with_brace):
        """Whether the name a statement defines is the file's own: anything in
        an anonymous namespace, static or constant objects, types and aliases.
        A function or object with external linkage is defined once in the
        program, so other files of the batch may well use it."""
        if anon or every_name:
            return True
        head = [x for x in statement if x != "{...}"]
        if any(x in ("static", "typedef", "using", "struct", "class", "union", "enum")
               for x in head[:4]):
            return True
        before = head[:head.index("(")] if "(" in head else head
        if ("const" in before or "constexpr" in before) and "extern" not in head:
            # A constant object; a function returning a constant is not one.
            return not (ends_with_brace and function_like(statement))
        return False
    for k, t in enumerate(tokens):
        at_ns = all(s == "ns" for s in stack)
        if stack and stack[-1] == "enum":
            if t == "}":
                stack.pop()
                stmt = []
            elif re.match(r"[A-Za-z_]\w*$", t) and tokens[k - 1] in ("{", ","):
                defined.add(t)
            elif t == "{":
                stack.append("other")
            continue
        if not at_ns:
            if t == "{":
                stack.append("other")
            elif t == "}":
                stack.pop()
                if all(x == "ns" for x in stack) and function_like(stmt):
                    stmt = []  # a function body ends its definition
            continue
        if t == "{":
            if stmt and stmt[0] == "namespace" or (stmt and stmt[0] == "extern"):
                stack.append("ns")
                if stmt == ["namespace"]:
                    anon.append(len(stack))
            elif "enum" in stmt[:3] and "(" not in stmt:
                name = name_of_statement(stmt, True)
                if name:
                    defined.add(name)
                scoped = len(stmt) > stmt.index("enum") + 1 and stmt[stmt.index("enum") + 1] in ("class", "struct")
                stack.append("other" if scoped else "enum")
            else:
                name = name_of_statement(stmt, True)
                if name and local(stmt, True):
                    defined.add(name)
                stack.append("other")
            stmt = [] if stack[-1] == "ns" else stmt + ["{...}"]
            continue
        if t == "}":
            if anon and anon[-1] == len(stack):
                anon.pop()
            if stack:
                stack.pop()
            stmt = []
            continue
        if t == ";":
            if stmt and "{...}" in stmt:
                # "struct X {...} x;" or "Type x{...};": a declarator may follow.
                tail = stmt[stmt.index("{...}") + 1:]
                idents = [x for x in tail if re.match(r"[A-Za-z_]\w*$", x)]
                if idents and local(stmt, False):
                    defined.add(idents[0])
            elif stmt and stmt[0] == "using" and "=" not in stmt and "namespace" not in stmt[:2]:
                # "using a::b;" in several files of a batch names one thing
                # and may repeat; the same name brought from two places may not.
                if re.match(r"[A-Za-z_]\w*$", stmt[-1]):
                    usings[stmt[-1]] = "".join(stmt)
            elif stmt:
                name = name_of_statement(stmt, False)
                if name and local(stmt, False):
                    defined.add(name)
            stmt = []
            continue
        if stmt and stmt[-1] == "{...}" and t not in (";",):
            stmt.append(t)
            continue
        stmt.append(t)
    return defined - KEYWORDS, used, usings


def main():
    batch = int(sys.argv[1])
    output = sys.argv[2]
    root = os.path.abspath(sys.argv[3])
    args = sys.argv[4:]
    include_dirs = []
    while len(args) >= 2 and args[0] == "-I":
        include_dirs.append(os.path.abspath(args[1]))
        args = args[2:]
    files = [f for f in args if f.endswith(".cpp")]
    by_folder = {}
    for f in files:
        rel = os.path.relpath(os.path.abspath(f), root)
        folder = rel.split(os.sep)[0] if os.sep in rel else "top"
        by_folder.setdefault(folder, []).append(f)
    lines = []
    for folder in sorted(by_folder):
        groups = []  # [files, defined, defined or used, headers' own names]
        for f in sorted(by_folder[folder]):
            d, u, own = scan(f, include_dirs)
            du = d | u
            for g in groups:
                if (len(g[0]) < batch and not (d & g[2]) and not (g[1] & du) and
                        all(g[3].get(n, hs) == hs for n, hs in own.items())):
                    g[0].append(f)
                    g[1] |= d
                    g[2] |= du
                    for n, hs in own.items():
                        g[3].setdefault(n, hs)
                    break
            else:
                groups.append([[f], set(d), set(du), dict(own)])
        for n, g in enumerate(groups):
            for f in g[0]:
                lines.append(f"{folder}_{n};{f}")
    text = "\n".join(lines) + "\n"
    old = open(output).read() if os.path.exists(output) else None
    if text != old:
        with open(output, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
