#!/usr/bin/env python3
"""Carries out layout.txt: `git mv` of every file of src/game to its new place, then every mention
of a moved file rewritten: `#include "game/..."` lines, and `src/game/...` / `game/...` paths in
the sources, tests, benchmarks, fuzz targets, tools, scripts, CMake files and docs.

Run from anywhere in the working copy. Idempotent: a file already in its place is left alone, and a
second run finds nothing to do. --dry-run prints the moves and the files whose text would change.
"""
import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import layout as lay  # noqa: E402

# Where mentions of game files are rewritten; tools/layout keeps the old paths (they are its input),
# and its test plants a tree of its own.
TEXT_ROOTS = ["src", "tests", "bench", "fuzz", "tools", "scripts", "cmake", "docs", "CMakeLists.txt", "README.md"]
KEEP = ("tools/layout/", "tests/tools/layout/")
SRC_PATH = re.compile(r"(?<![\w.-])src/game/([\w./+*-]+)")
GAME_PATH = re.compile(r"(?<![\w./-])game/([\w./+*-]+)")


def git(repo, *args, capture=True):
    return subprocess.run(["git", "-C", repo, *args], check=True, text=True,
                          stdout=subprocess.PIPE if capture else None).stdout


def plan(repo, lt):
    files = [f[len("src/game/"):] for f in git(repo, "ls-files", "src/game").split("\n") if f]
    moves = {}
    for f in files:
        new = lt.map_one(f)
        if new != f:
            moves[f] = new
    staying = set(files) - set(moves)
    seen = {}
    for old, new in moves.items():
        if new in seen:
            raise SystemExit(f"layout: {old} and {seen[new]} both go to {new}")
        if new in staying:
            raise SystemExit(f"layout: {old} goes to {new}, where a file stays")
        if lt.map_one(new) != new:
            raise SystemExit(f"layout: {new} would move again on a second run ({lt.map_one(new)})")
        seen[new] = old
    return moves


def rewrite(text, moved):
    """moved(path) -> the path's new place, or None where it stays."""
    def sub(m):
        path = m.group(1)
        tail = ""
        while path and path[-1] in ".":   # a sentence's full stop is no part of the path
            tail, path = path[-1] + tail, path[:-1]
        new = moved(path)
        if not new and path.endswith(".*"):   # "dir/name.*": the header and its sources
            new = moved(path[:-2] + ".h") or moved(path[:-2] + ".cpp")
            new = new and new.rsplit(".", 1)[0] + ".*"
        if new:
            return m.group(0)[: m.start(1) - m.start(0)] + new + tail
        return m.group(0)
    return GAME_PATH.sub(sub, SRC_PATH.sub(sub, text))


def text_files(repo):
    out = git(repo, "ls-files", "--", *TEXT_ROOTS).split("\n")
    return [f for f in out if f and not f.startswith(KEEP)]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--layout", default=os.path.join(HERE, "layout.txt"))
    ap.add_argument("--repo", help="the working copy to change (default: this tool's own)")
    ap.add_argument("--dry-run", action="store_true", help="print what would change, change nothing")
    args = ap.parse_args()
    repo = git(args.repo or HERE, "rev-parse", "--show-toplevel").strip()
    lt = lay.read(args.layout)
    moves = plan(repo, lt)
    game = os.path.join(repo, "src", "game")
    after = {old: new for old, new in moves.items()}

    def moved(path):
        # A mention is rewritten when the file it names has gone to its new place (or goes there
        # now), so a run cut short and run again still mends every mention.
        new = after.get(path) or lt.map_one(path)
        if new == path:
            return None
        if path in after or (not os.path.exists(os.path.join(game, path))
                             and os.path.exists(os.path.join(game, new))):
            return new
        return None

    for old, new in sorted(moves.items()):
        print(f"move src/game/{old} -> src/game/{new}")
        if not args.dry_run:
            dest = os.path.join(repo, "src", "game", new)
            os.makedirs(os.path.dirname(dest), exist_ok=True)
            git(repo, "mv", f"src/game/{old}", f"src/game/{new}")

    # Every mention of a moved file, wherever it now lies (the moves above change no text).
    changed = 0
    for f in text_files(repo):
        path = os.path.join(repo, f)
        if not os.path.isfile(path):
            continue
        try:
            with open(path, encoding="utf-8") as fh:
                text = fh.read()
        except UnicodeDecodeError:
            continue
        new = rewrite(text, moved)
        if new != text:
            changed += 1
            print(f"rewrite {f}")
            if not args.dry_run:
                with open(path, "w", encoding="utf-8") as fh:
                    fh.write(new)

    if not args.dry_run:
        for d, _, _ in sorted(os.walk(os.path.join(repo, "src", "game")), reverse=True):
            if not os.listdir(d):
                os.rmdir(d)
    print(f"{len(moves)} moves, {changed} files rewritten" + (" (dry run)" if args.dry_run else ""))


if __name__ == "__main__":
    main()
