#!/usr/bin/env python3
"""The include check against small source trees: each case writes one file
with one include next to the real layer table and expects the check's exit
code.  Usage: check_includes_test.py SOURCE_ROOT."""

import os
import shutil
import subprocess
import sys
import tempfile

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "scripts", "check_includes.py")
TABLE = os.path.join(ROOT, "scripts", "include_layers.txt")

# (file, the header it includes, the exit code the check must give)
CASES = [
    ("src/core/panel/a.cpp", "core/filelist/file_list.h", 0),       # down a layer
    ("src/core/filelist/a.cpp", "core/panel/panel_state.h", 1),     # up a layer
    ("src/core/runtime/a.cpp", "ui/boxes.h", 0),                    # the one allowed recursion
    ("src/core/runtime/a.cpp", "ui/menu.h", 1),                     # ... and nothing more of ui
    ("src/core/panel/a.cpp", "fileops/file_commands.h", 1),         # the panel reaches fileops by hooks only
    ("src/tree/a.cpp", "fileops/copy_engine.h", 0),                 # a named peer
    ("src/fileops/a.cpp", "tree/tree.h", 1),                        # a peer the table does not name
    ("src/net/accounts/a.cpp", "net/net.h", 0),                     # net/* may use net
    ("src/net/a.cpp", "net/accounts/users.h", 1),                   # the longest folder owns the header
    ("src/platform/dos/a.cpp", "ui/screen.h", 1),                   # the platform includes nothing above it
    ("src/platform/vio/a.cpp", "platform/dos/dos.h", 0),
    ("src/platform/dos/a.cpp", "platform/vio/vio.h", 1),            # the order inside layer 1
    ("src/core/startup/a.cpp", "net/net.h", 0),                     # start-up stands above the subsystems
    ("src/ui/a.h", "dialog_internal.h", 0),                         # a header of the same folder
    ("src/main.cpp", "core/startup/startup.h", 0),                  # the composition root
    ("tools/a.cpp", "core/panel/panel_state.h", 0),                 # a program
    ("src/newfolder/a.cpp", "platform/dos/dos.h", 1),               # a folder the table does not know
]


def run_case(path, header):
    with tempfile.TemporaryDirectory(prefix="keldar-includes-") as tree:
        os.makedirs(os.path.join(tree, "scripts"))
        shutil.copy(TABLE, os.path.join(tree, "scripts", "include_layers.txt"))
        os.makedirs(os.path.join(tree, "src"))
        os.makedirs(os.path.join(tree, "tools"))
        full = os.path.join(tree, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as source:
            source.write(f'// A file of the case.\n#include <string>\n\n#include "{header}"\n')
        done = subprocess.run([sys.executable, CHECK, tree], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


def main():
    failed = 0
    for path, header, expected in CASES:
        code, output = run_case(path, header)
        if code != expected:
            failed += 1
            print(f"FAIL {path} including \"{header}\": exit {code}, expected {expected}\n{output}")
        elif expected == 1 and path.split("/")[-1] not in output:
            failed += 1
            print(f"FAIL {path} including \"{header}\": the report does not name the file\n{output}")
    print(f"{len(CASES) - failed} of {len(CASES)} cases as expected")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
