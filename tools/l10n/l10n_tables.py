#!/usr/bin/env python3
"""The other languages' text tables beside English.

  l10n_tables.py missing LANG [--chunk N --part K]   English texts of the keys LANG lacks, as JSON
  l10n_tables.py merge LANG FILE...                   lay translated {key: text} files into LANG's table
  l10n_tables.py status                               keys missing per language

A table is written in English's key order, one key a line, in the form the game reads:
{"version": N, "data": {"data": {KEY: text}}}. Keys English no longer has are dropped.
"""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
DIR = os.path.join(ROOT, "assets", "data", "l10n")
EXTRA = ["thousandsMark"]
LANGS = ["de", "es", "fr", "it", "ja", "ko", "nb", "pt", "zh_Hans", "zh_Hant"]


def load(code):
    path = os.path.join(DIR, code + ".json")
    if not os.path.exists(path):
        return None, {}
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    return doc.get("version", 1), doc["data"]["data"]


def write(code, version, texts):
    _, en = load("en")
    lines = ['{"version": %d, "data": {"data": {' % version]
    # The table's digit grouping mark, where the language groups digits otherwise than English.
    keys = [k for k in en if k in texts] + [k for k in EXTRA if k in texts]
    for i, k in enumerate(keys):
        comma = "," if i + 1 < len(keys) else ""
        lines.append("  %s: %s%s" % (json.dumps(k, ensure_ascii=False), json.dumps(texts[k], ensure_ascii=False), comma))
    lines.append("}}}")
    with open(os.path.join(DIR, code + ".json"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    _, en = load("en")
    cmd = argv[1]
    if cmd == "status":
        for code in LANGS:
            _, t = load(code)
            print("%-8s %5d missing of %d" % (code, sum(1 for k in en if k not in t), len(en)))
        return 0
    if cmd == "missing":
        code = argv[2]
        _, t = load(code)
        keys = [k for k in en if k not in t]
        if "--chunk" in argv:
            n = int(argv[argv.index("--chunk") + 1])
            part = int(argv[argv.index("--part") + 1])
            keys = keys[part * n:(part + 1) * n]
        print(json.dumps({k: en[k] for k in keys}, ensure_ascii=False, indent=1))
        return 0
    if cmd == "merge":
        code = argv[2]
        version, t = load(code)
        for path in argv[3:]:
            with open(path, encoding="utf-8") as f:
                t.update(json.load(f))
        write(code, version or 1, t)
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
