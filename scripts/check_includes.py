#!/usr/bin/env python3
"""Holds every `#include "..."` line of src/ and tools/ against the layer
table (scripts/include_layers.txt) and fails on an include that runs the
wrong way: a library including a library of a higher layer, or a peer of
its own layer that the table does not name.

Usage: check_includes.py [SOURCE_ROOT]   (default: the checkout this
script lives in).  Prints one line per wrong include and exits 1 when
there is any; exits 2 when the table itself is unusable.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")


class TableError(Exception):
    pass


def read_table(path):
    """Returns (layer of each folder, peers of each folder, exceptions)."""
    layers, peers, exceptions = {}, {}, {}
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            if words[0] == "except":
                if len(words) < 3:
                    raise TableError(f"{path}:{number}: 'except' needs a folder and headers")
                exceptions.setdefault(words[1], set()).update(words[2:])
                continue
            if not words[0].isdigit() or len(words) < 2:
                raise TableError(f"{path}:{number}: expected '<layer> <folder> [<peer> ...]'")
            folder = words[1]
            if folder in layers:
                raise TableError(f"{path}:{number}: {folder} is listed twice")
            layers[folder] = int(words[0])
            peers[folder] = set(words[2:])
    for folder, named in peers.items():
        for peer in named:
            if layers.get(peer) != layers[folder]:
                raise TableError(f"{folder}: peer {peer} is not a folder of layer {layers[folder]}")
    for folder in exceptions:
        if folder not in layers:
            raise TableError(f"except: {folder} is not in the table")
    return layers, peers, exceptions


def owner(path, layers):
    """The table folder a path ("ui/boxes.h", "core/panel/x.cpp") lies in:
    the longest folder that is a prefix of it, or None."""
    best = None
    for folder in layers:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def allowed(source, target, header, layers, peers, exceptions):
    if source == target:
        return True
    if layers[target] < layers[source]:
        return True
    if target in peers[source]:
        return True
    return header in exceptions.get(source, ())


def check(root):
    layers, peers, exceptions = read_table(os.path.join(root, "scripts", "include_layers.txt"))
    wrong = []
    unknown = []
    for top in ("src", "tools"):
        base = os.path.join(root, top)
        for directory, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                full = os.path.join(directory, name)
                relative = os.path.relpath(full, base).replace(os.sep, "/")
                # tools/ and src/main.cpp are programs: above every library.
                source = owner(relative, layers) if top == "src" else None
                if top == "src" and source is None and "/" in relative:
                    unknown.append(f"src/{relative}: folder not in scripts/include_layers.txt")
                    continue
                with open(full, encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match or source is None:
                            continue
                        header = match.group(1)
                        if "/" not in header:
                            continue  # a header of the same folder
                        target = owner(header, layers)
                        if target is None:
                            continue  # not one of the program's libraries
                        if not allowed(source, target, header, layers, peers, exceptions):
                            wrong.append(f"{top}/{relative}:{number}: {source} (layer {layers[source]}) "
                                         f"includes \"{header}\" of {target} (layer {layers[target]})")
    return wrong, unknown


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    try:
        wrong, unknown = check(root)
    except (TableError, OSError) as error:
        print(f"include check: {error}", file=sys.stderr)
        return 2
    for line in unknown + wrong:
        print(line)
    if wrong or unknown:
        print(f"include check: {len(wrong) + len(unknown)} include(s) run the wrong way "
              "(see scripts/include_layers.txt)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
