#!/usr/bin/env python3
"""What the folders below the application take from it: for every file that includes the
application's header and lies below `app` in layout.txt's order, the members of `Application` (and
of its framework base) it reaches through `app->`, `a->` or `APP()->`, counted, with the folders
that reach each. The context header gives these by interface."""
import collections
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import includes as inc  # noqa: E402
import layout as lay  # noqa: E402

REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
NOT_MEMBERS = {"return", "if", "make", "create", "override", "const", "static", "void", "bool", "double",
               "int", "init", "update", "typeName", "teardown", "kind", "views", "step", "name", "path",
               "options", "transition", "x", "y", "data", "view"}
USE = re.compile(r"(?:\bapp|\bAPP\(\)|\ba)\s*->\s*([A-Za-z_]\w*)")


def members():
    text = ""
    for h in ("src/game/Application.h", "src/game/app/Application.h", "src/framework/qvl1100/qvApplicationBase.h"):
        p = os.path.join(REPO, h)
        if os.path.exists(p):
            text += re.sub(r"//.*", "", open(p, encoding="utf-8").read())
    return set(re.findall(r"\b([A-Za-z_]\w*)\s*(?:=[^=]|;|\(|\{|,)", text)) - NOT_MEMBERS


def main():
    lt = lay.read(os.path.join(HERE, "layout.txt"))
    files = inc.game_files(REPO)
    moved = lt.map_all(files)
    rank = lay.ranks(lt.order)
    top = rank["app"]
    names = members()
    uses, where, users = collections.Counter(), collections.defaultdict(set), 0
    for f in files:
        folder = lt.folder_of(moved[f])
        if rank.get(folder, top) >= top:
            continue
        text = open(os.path.join(REPO, "src", "game", f), encoding="utf-8", errors="replace").read()
        if not re.search(r'#\s*include\s*"game/(app/)?Application\.h"', text):
            continue
        users += 1
        for m in USE.findall(text):
            if m in names:
                uses[m] += 1
                where[m].add(folder)
    print(f"files below app that include the application: {users}")
    for m, n in uses.most_common():
        print(f"{n:5d}  {m:28s} {len(where[m]):2d} folders: {' '.join(sorted(where[m]))}")


if __name__ == "__main__":
    main()
