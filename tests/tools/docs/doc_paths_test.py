#!/usr/bin/env python3
"""Every path the docs name in backticks exists in the working copy.

A backticked name counts as a path when it holds a "/" and begins with a folder of the project
(`online/client`, `comps/actor/zaririactor.h`, `art/images/...png`); it is looked up as written
from the top, from src/game, src/, assets/ and the art folders, with any extension when it gives
none ("dir/name" is "dir/name.*"). Placeholders (NAME, CODE), build folders, elided paths
("..."), downloaded ".pzd" tables and the picture missing on purpose are not looked up. Run with the repository's top as its one argument (default: two folders up).
"""
import glob
import os
import re
import sys

BASES = ["", "src/game/", "src/", "src/framework/", "src/platform/", "assets/", "assets/data/", "assets/art/",
         "art/", "art/images/", "art/tables/", "art/svg/", "tools/", "tests/", "tests/game/"]
TOKEN = re.compile(r"`([^`\s]+)`")
PATHLIKE = re.compile(r"[A-Za-z0-9_.*/\-]+")


def folders(root):
    """The names of the folders a doc's path may begin with: those at the bases' level."""
    names = set()
    for base in BASES:
        top = os.path.join(root, base)
        if os.path.isdir(top):
            names.update(n for n in os.listdir(top) if os.path.isdir(os.path.join(top, n)))
    names.discard("build")
    return names


PLACEHOLDERS = {"NAME", "CODE", "LAYER", "X"}
# Named but absent by design: the picture the data names where the caller must give its own.
ABSENT_ON_PURPOSE = {"art/missing.png"}


def is_placeholder(segment):
    return segment.split(".")[0] in PLACEHOLDERS


def exists(root, token):
    path = token.rstrip("/")
    for base in BASES:
        q = os.path.join(root, base, path)
        if "*" in q:
            if glob.glob(q):
                return True
        elif os.path.exists(q) or (not token.endswith("/") and glob.glob(glob.escape(q) + ".*")):
            return True
    return False


def missing(root):
    tops = folders(root)
    found = []
    docs = sorted(glob.glob(os.path.join(root, "docs", "*.md"))) + [os.path.join(root, "README.md")]
    for doc in docs:
        with open(doc, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                for token in TOKEN.findall(line):
                    if "/" not in token or "://" in token or "..." in token or not PATHLIKE.fullmatch(token):
                        continue
                    segments = token.split("/")
                    if segments[0] not in tops or any(is_placeholder(s) for s in segments):
                        continue
                    # Enciphered tables only ever arrive as downloads, in the documents folder.
                    if token in ABSENT_ON_PURPOSE or token.endswith(".pzd"):
                        continue
                    if not exists(root, token):
                        found.append(f"{os.path.relpath(doc, root)}:{number}: `{token}` names nothing")
    return found


def self_test():
    """The rules on a planted tree: a moved file is caught, the other forms pass."""
    import tempfile
    with tempfile.TemporaryDirectory() as t:
        for p in ["src/game/comps/actor/zaririactor.h", "src/game/online/client.cpp", "art/images/menus/a.png"]:
            os.makedirs(os.path.join(t, os.path.dirname(p)), exist_ok=True)
            open(os.path.join(t, p), "w").close()
        os.makedirs(os.path.join(t, "docs"))
        with open(os.path.join(t, "README.md"), "w") as f:
            f.write("`online/client` `menus/a.png` `comps/actor/*` `online/NAME.json` `build/dev` `contentX/Y`\n")
        with open(os.path.join(t, "docs", "a.md"), "w") as f:
            f.write("The actor (`comps/zaririactor`), `comps/actor/zaririactor.h`, `src/game/online/client.*`.\n")
        got = missing(t)
        want = ["docs/a.md:1: `comps/zaririactor` names nothing"]
        if got != want:
            print("the checker's own rules fail:", got, file=sys.stderr)
            return False
    return True


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
    if not self_test():
        return 1
    found = missing(os.path.abspath(root))
    for line in found:
        print(line, file=sys.stderr)
    if found:
        print(f"{len(found)} paths named in docs do not exist", file=sys.stderr)
        return 1
    print("doc paths: all exist")
    return 0


if __name__ == "__main__":
    sys.exit(main())
