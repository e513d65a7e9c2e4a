#!/usr/bin/env python3
"""Measures the includes between the game's folders.

Without --layout a folder is a first-level folder of src/game, and the top-level files are one
folder ("."). With --layout every file is first placed where layout.txt sends it, and a folder is
the longest folder of the order (layout.txt's head) that holds it.

Prints the folders, the includes between them, the climbs against the order given (or, without one,
against the best order there is), the pairs of folders that include each other, and with --climbs
every climbing include.
"""
import argparse
import collections
import itertools
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import layout as lay  # noqa: E402

INCLUDE = re.compile(r'^\s*#\s*include\s*"game/([^"]+)"')


def game_files(repo):
    root = os.path.join(repo, "src", "game")
    out = []
    for d, _, names in os.walk(root):
        for n in names:
            if n.endswith((".h", ".cpp", ".hpp", ".inc")):
                out.append(os.path.relpath(os.path.join(d, n), root).replace(os.sep, "/"))
    return sorted(out)


def edges(repo, files):
    """(from file, line number, to file) for every include of a game file, paths inside src/game."""
    known = set(files)
    out = []
    for f in files:
        with open(os.path.join(repo, "src", "game", f), encoding="utf-8", errors="replace") as fh:
            for i, line in enumerate(fh, 1):
                m = INCLUDE.match(line)
                if m and m.group(1) in known:
                    out.append((f, i, m.group(1)))
    return out


def first_level(path):
    return path.split("/", 1)[0] if "/" in path else "."


def best_order(folders, weight):
    """The order, bottom to top, with the fewest climbing includes (exact, over subsets)."""
    n = len(folders)
    idx = {f: i for i, f in enumerate(folders)}
    w = [[0] * n for _ in range(n)]
    for (a, b), c in weight.items():
        w[idx[a]][idx[b]] += c
    # into[v][S]: includes from folders in S to v, built bit by bit.
    full = 1 << n
    best = [None] * full
    prev = [0] * full
    best[0] = 0
    into = [[0] * n for _ in range(n)]
    for s in range(full):
        if best[s] is None:
            continue
        for v in range(n):
            if s >> v & 1:
                continue
            cost = 0
            for u in range(n):
                if s >> u & 1:
                    cost += w[u][v]   # a lower folder u including v placed above it climbs
            t = s | 1 << v
            if best[t] is None or best[s] + cost < best[t]:
                best[t] = best[s] + cost
                prev[t] = v
    order, s = [], full - 1
    while s:
        v = prev[s]
        order.append(folders[v])
        s &= ~(1 << v)
    return best[full - 1], list(reversed(order))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--repo", default=os.path.normpath(os.path.join(HERE, "..", "..")))
    ap.add_argument("--layout", help="layout.txt: measure the tree it makes")
    ap.add_argument("--order", help="folders bottom to top, space-separated: measure against this order")
    ap.add_argument("--climbs", action="store_true", help="list every climbing include")
    ap.add_argument("--pairs", action="store_true", help="list the mutual pairs with their counts")
    ap.add_argument("--matrix", action="store_true", help="print the includes between folders")
    args = ap.parse_args()

    files = game_files(args.repo)
    if args.layout:
        plan = lay.read(args.layout)
        moved = plan.map_all(files)
        order = plan.order
        place = lambda f: plan.folder_of(moved[f])  # noqa: E731
        shown = lambda f: moved[f]  # noqa: E731
    else:
        order = None
        place = first_level
        shown = lambda f: f  # noqa: E731

    es = edges(args.repo, files)
    weight = collections.Counter()
    between = []
    for a, line, b in es:
        fa, fb = place(a), place(b)
        if fa != fb:
            weight[(fa, fb)] += 1
            between.append((a, line, b, fa, fb))
    folders = sorted({place(f) for f in files})
    pairs = sorted({tuple(sorted(p)) for p in weight if (p[1], p[0]) in weight})

    print(f"files: {len(files)}  folders: {len(folders)}  includes: {len(es)}")
    print(f"includes between folders: {len(between)}")
    if order is None:
        if len(folders) <= 22:
            cost, order = best_order(folders, weight)
            print(f"climbs against the best order: {cost}")
            print("best order, bottom to top: " + " < ".join(order))
    if args.order:
        order = args.order.split()
    rank = lay.ranks(order) if order else None
    if rank is not None:
        missing = [f for f in folders if f not in rank]
        if missing:
            print("folders outside the order: " + ", ".join(missing))
        climbs = [e for e in between if rank.get(e[3], -1) <= rank.get(e[4], -1)]
        print(f"climbs against the order: {len(climbs)}")
    print(f"mutual pairs: {len(pairs)}")
    if args.pairs:
        for a, b in pairs:
            print(f"  {a} <-> {b}: {weight[(a, b)]} / {weight[(b, a)]}")
    if args.matrix:
        for (a, b), c in sorted(weight.items()):
            print(f"  {a} -> {b}: {c}")
    if args.climbs and rank is not None:
        for a, line, b, fa, fb in climbs:
            print(f"  {shown(a)}:{line}: {fa} includes {fb}: {shown(b)}")


if __name__ == "__main__":
    main()
