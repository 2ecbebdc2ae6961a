"""The targets of a CMake tree as far as the include checks need them: each
target's sources and the folders its compiles look in for headers.

Reads the CMakeLists.txt of the root and of every folder it adds, with the
commands this project's lists use to name sources and include folders (set,
list, file(GLOB), foreach, add_library, add_executable, target_sources,
target_include_directories, target_link_libraries). Every branch of an if()
is taken: a folder a branch would add is one the compiler may look in.
Bodies of functions and macros are skipped; variables the tree does not set
(the build folder's) come out empty, as folders that hold no source.
"""
import fnmatch
import os
import re

VARIABLE = re.compile(r"\$\{([^${}]*)\}")
SCOPES = ("PUBLIC", "PRIVATE", "INTERFACE")
# The words of add_library and add_executable before their sources.
KINDS = ("STATIC", "SHARED", "MODULE", "OBJECT", "INTERFACE", "UNKNOWN", "EXCLUDE_FROM_ALL", "WIN32",
         "MACOSX_BUNDLE")


def _commands(text):
    """(name, [(argument, quoted)]) for each command of a list file."""
    result, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == "#":
            i = _after_comment(text, i)
            continue
        if not (c.isalpha() or c == "_"):
            i += 1
            continue
        start = i
        while i < n and (text[i].isalnum() or text[i] == "_"):
            i += 1
        name = text[start:i].lower()
        while i < n and text[i] in " \t":
            i += 1
        if i >= n or text[i] != "(":
            continue
        args, i = _arguments(text, i + 1)
        result.append((name, args))
    return result


def _after_comment(text, i):
    bracket = re.match(r"#\[(=*)\[", text[i:])
    if bracket:
        end = text.find("]" + bracket.group(1) + "]", i)
        return len(text) if end < 0 else end + len(bracket.group(1)) + 2
    end = text.find("\n", i)
    return len(text) if end < 0 else end


def _arguments(text, i):
    args, depth, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c in " \t\r\n":
            i += 1
        elif c == "#":
            i = _after_comment(text, i)
        elif c == ")":
            if depth == 0:
                return args, i + 1
            depth -= 1
            i += 1
        elif c == "(":
            depth += 1
            i += 1
        elif c == '"':
            j, value = i + 1, []
            while j < n and text[j] != '"':
                if text[j] == "\\" and j + 1 < n:
                    value.append(text[j:j + 2] if text[j + 1] not in '"\\' else text[j + 1])
                    j += 2
                    continue
                value.append(text[j])
                j += 1
            args.append(("".join(value), True))
            i = j + 1
        else:
            j = i
            while j < n and text[j] not in ' \t\r\n()"#':
                j += 1
            args.append((text[i:j], False))
            i = j
    return args, i


class Target:
    def __init__(self):
        self.sources = []
        self.includes = []  # (scope, folder)
        self.links = []  # (scope, target name)


class Reader:
    def __init__(self, root):
        self.root = root
        self.targets = {}

    def expand(self, text, variables):
        while True:
            replaced = VARIABLE.sub(lambda m: variables.get(m.group(1), ""), text)
            if replaced == text:
                return replaced
            text = replaced

    def values(self, args, variables):
        out = []
        for text, quoted in args:
            value = self.expand(text, variables)
            if quoted:
                out.append(value)
            else:
                out.extend(v for v in value.split(";") if v)
        return out

    def read(self, folder, variables):
        path = os.path.join(folder, "CMakeLists.txt")
        if not os.path.isfile(path):
            return
        with open(path, errors="replace") as lists:
            commands = _commands(lists.read())
        variables = dict(variables, CMAKE_CURRENT_SOURCE_DIR=folder, CMAKE_CURRENT_LIST_DIR=folder)
        self.run(commands, folder, variables)

    def run(self, commands, folder, variables):
        i = 0
        while i < len(commands):
            name, args = commands[i]
            if name in ("function", "macro", "foreach", "while"):
                end = _block_end(commands, i)
                if name == "foreach":
                    self.loop(commands[i + 1:end], args, folder, variables)
                i = end + 1
                continue
            self.command(name, self.values(args, variables), folder, variables)
            i += 1

    def loop(self, body, args, folder, variables):
        words = self.values(args, variables)
        if len(words) < 1:
            return
        items = words[1:]
        if items[:1] == ["RANGE"]:
            return
        if items[:1] == ["IN"]:
            items, listed, kind = [], words[2:], None
            for word in listed:
                if word in ("LISTS", "ITEMS"):
                    kind = word
                elif kind == "LISTS":
                    items.extend(v for v in variables.get(word, "").split(";") if v)
                elif kind == "ITEMS":
                    items.append(word)
        for item in items:
            variables[words[0]] = item
            self.run(body, folder, variables)

    def command(self, name, words, folder, variables):
        if not words:
            return
        if name == "set":
            values = words[1:]
            if "CACHE" in values:
                values = values[:values.index("CACHE")]
                if words[0] in variables:
                    return
            if values[-1:] == ["PARENT_SCOPE"]:
                return
            variables[words[0]] = ";".join(values)
        elif name == "list" and len(words) >= 2:
            self.list_command(words, variables)
        elif name == "file" and words[0] in ("GLOB", "GLOB_RECURSE") and len(words) >= 2:
            variables[words[1]] = ";".join(self.glob(words, folder))
        elif name == "add_subdirectory":
            self.read(os.path.normpath(os.path.join(folder, words[0])), variables)
        elif name in ("add_library", "add_executable"):
            if "IMPORTED" in words or "ALIAS" in words:
                return
            self.targets[words[0]] = Target()
            self.add_sources(words[0], words[1:], folder)
        elif name == "target_sources":
            self.add_sources(words[0], words[1:], folder)
        elif name == "target_include_directories" and words[0] in self.targets:
            scope = "PRIVATE"
            for word in words[1:]:
                if word in SCOPES:
                    scope = word
                elif word not in ("SYSTEM", "BEFORE", "AFTER") and not word.startswith("$<"):
                    self.targets[words[0]].includes.append((scope, os.path.join(folder, word)))
        elif name == "target_link_libraries" and words[0] in self.targets:
            scope = "PUBLIC"
            for word in words[1:]:
                if word in SCOPES:
                    scope = word
                else:
                    self.targets[words[0]].links.append((scope, word))

    def list_command(self, words, variables):
        action, var = words[0], words[1]
        items = [v for v in variables.get(var, "").split(";") if v]
        if action == "APPEND":
            items += words[2:]
        elif action == "REMOVE_ITEM":
            items = [v for v in items if v not in words[2:]]
        elif action == "FILTER" and len(words) >= 5 and words[3] == "REGEX":
            pattern = re.compile(words[4])
            keep = words[2] == "INCLUDE"
            items = [v for v in items if bool(pattern.search(v)) == keep]
        else:
            return
        variables[var] = ";".join(items)

    def glob(self, words, folder):
        recurse = words[0] == "GLOB_RECURSE"
        relative, found, rest = None, [], words[2:]
        i = 0
        while i < len(rest):
            word = rest[i]
            if word == "RELATIVE" and i + 1 < len(rest):
                relative = rest[i + 1]
                i += 2
                continue
            if word == "LIST_DIRECTORIES":
                i += 2
                continue
            if word != "CONFIGURE_DEPENDS":
                found.extend(_glob(os.path.join(folder, word), recurse))
            i += 1
        return [os.path.relpath(f, relative) if relative else f for f in found]

    def add_sources(self, target, words, folder):
        if target not in self.targets:
            return
        for word in words:
            if word in SCOPES or word in KINDS or word.startswith("$<"):
                continue
            self.targets[target].sources.append(os.path.normpath(os.path.join(folder, word)))

    def interface(self, name, seen):
        """The folders a target hands on to those that link it."""
        target = self.targets.get(name)
        if target is None or name in seen:
            return []
        seen.add(name)
        folders = [f for scope, f in target.includes if scope != "PRIVATE"]
        for scope, linked in target.links:
            if scope != "PRIVATE":
                folders += self.interface(linked, seen)
        return folders

    def search_folders(self, name):
        target = self.targets[name]
        folders = [f for scope, f in target.includes if scope != "INTERFACE"]
        for _, linked in target.links:
            folders += self.interface(linked, {name})
        unique = []
        for f in map(os.path.normpath, folders):
            if f not in unique:
                unique.append(f)
        return unique


def _block_end(commands, start):
    opening = commands[start][0]
    closing = "end" + opening
    depth = 0
    for i in range(start, len(commands)):
        if commands[i][0] == opening:
            depth += 1
        elif commands[i][0] == closing:
            depth -= 1
            if depth == 0:
                return i
    return len(commands) - 1


def _glob(pattern, recurse):
    base, name = os.path.split(pattern)
    if not recurse or any(c in base for c in "*?["):
        import glob
        return sorted(glob.glob(pattern))
    found = []
    for folder, _, names in os.walk(base):
        found.extend(os.path.join(folder, n) for n in sorted(names) if fnmatch.fnmatch(n, name))
    return found


def search_folders(root):
    """{source path: [folder list of each target it is compiled in]}."""
    root = os.path.abspath(root)
    reader = Reader(root)
    reader.read(root, {"PROJECT_SOURCE_DIR": root, "CMAKE_SOURCE_DIR": root})
    result = {}
    for name, target in reader.targets.items():
        folders = reader.search_folders(name)
        for source in target.sources:
            lists = result.setdefault(source, [])
            if folders not in lists:
                lists.append(folders)
    return result
