#!/usr/bin/env python3
"""The game's module paths and the files that hold them: every `kModulePath = "..."` of src/game,
as a Markdown table (module path, header), sorted by module path. The registry strings never
change with a move; this table, kept in docs/ARCHITECTURE.md, says where each one now lives.
--layout prints the places layout.txt gives them."""
import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import includes as inc  # noqa: E402
import layout as lay  # noqa: E402

REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
MODULE = re.compile(r'kModulePath\s*=\s*"([^"]+)"')


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--layout", help="layout.txt: the files' places after the moves")
    args = ap.parse_args()
    files = inc.game_files(REPO)
    place = lay.read(args.layout).map_all(files) if args.layout else {f: f for f in files}
    rows = []
    for f in files:
        if not f.endswith(".h"):
            continue
        with open(os.path.join(REPO, "src", "game", f), encoding="utf-8", errors="replace") as fh:
            for m in MODULE.finditer(fh.read()):
                rows.append((m.group(1), place[f]))
    print("| Module path | File |")
    print("| --- | --- |")
    for module, f in sorted(set(rows)):
        print(f"| `{module}` | `src/game/{f}` |")


if __name__ == "__main__":
    main()
