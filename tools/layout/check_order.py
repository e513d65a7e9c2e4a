#!/usr/bin/env python3
"""The game's folder order: fails on an include of game/X from a folder below X's.

Reads the order (and the `enforce` switch) from ROOT/tools/layout/layout.txt and every
#include "game/..." of ROOT/src/game. Prints each climbing include with its file, line and both
folders, and each folder the order does not place. Until the order says `enforce: yes` it only
counts (exit 0); then any climb fails (exit 1). --enforce checks whatever the file says.
"""
import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import layout as lay  # noqa: E402

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]game/([^">]+)[">]')


def climbs(root, lt):
    game = os.path.join(root, "src", "game")
    rank = lay.ranks(lt.order)
    out, unplaced = [], set()
    for d, _, names in sorted(os.walk(game)):
        for n in sorted(names):
            if not n.endswith((".h", ".cpp", ".hpp", ".inc")):
                continue
            path = os.path.join(d, n)
            rel = os.path.relpath(path, game).replace(os.sep, "/")
            here = lt.folder_of(rel)
            if here not in rank:
                unplaced.add(here)
                continue
            with open(path, encoding="utf-8", errors="replace") as fh:
                for i, line in enumerate(fh, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    there = lt.folder_of(m.group(1))
                    if there == here:
                        continue
                    if there not in rank:
                        unplaced.add(there)
                    elif rank[there] >= rank[here]:
                        out.append((f"src/game/{rel}", i, here, there, m.group(1)))
    return out, sorted(unplaced)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("root", nargs="?", default=os.path.normpath(os.path.join(HERE, "..", "..")))
    ap.add_argument("--enforce", action="store_true", help="fail on a climb whatever the file says")
    args = ap.parse_args()
    lt = lay.read(os.path.join(args.root, "tools", "layout", "layout.txt"))
    found, unplaced = climbs(args.root, lt)
    if not (lt.enforce or args.enforce):
        state = (f"not placed yet: {' '.join(unplaced)}" if unplaced
                 else f"{len(found)} includes climb it")
        print(f"layering: the game's folder order is not enforced yet ({state})")
        return 0
    for f, line, here, there, inc in found:
        print(f"{f}:{line}: folder {here} includes game/{inc} of folder {there}, which is not below it",
              file=sys.stderr)
    for u in unplaced:
        print(f"layering: folder {u} of src/game has no place in tools/layout/layout.txt", file=sys.stderr)
    if found or unplaced:
        print(f"layering: {len(found)} includes climb the game's folder order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
