#!/usr/bin/env python3
"""Writes the art manifests of the creatures from their animation tables.

For every table assets/data/critters/<art name>.json it writes
art/tables/critters/animation/<art name>.json, whose frames sit exactly at the table's
rectangles (so the sheet and the table always agree), and art/images/critters/<art name>.json,
the still picture. Run it after adding or changing an animation table; the art build does the rest.
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def styles(art):
    egg, pers = art.split("_", 1)
    if egg == "tutorial":
        egg = "normal"
    return [f"egg/{egg}", f"pers/{pers}", f"crit/{egg}"]


def write(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(doc, indent=2) + "\n"
    if os.path.exists(path) and open(path).read() == text:
        return
    with open(path, "w") as f:
        f.write(text)


def main():
    tables = os.path.join(ROOT, "assets", "data", "critters")
    names = sorted(n[:-5] for n in os.listdir(tables) if n.endswith(".json"))
    for art in names:
        data = json.load(open(os.path.join(tables, art + ".json")))["data"]
        frames = data["framedata"]
        cell = frames[0]["width"]
        width = max(f["x"] + f["width"] for f in frames)
        height = max(f["y"] + f["height"] for f in frames)
        write(os.path.join(ROOT, "art", "tables", "critters", "animation", art + ".json"), {
            "shape": "bare", "svg": "svg/creatures/idle.svg", "cell": [cell, cell], "image": [width, height],
            "padding": 0, "style": styles(art),
            "frames": [{"at": [f["x"], f["y"]]} for f in frames]})
        write(os.path.join(ROOT, "art", "images", "critters", art + ".json"), {
            "svg": "svg/creatures/still.svg", "cell": [256, 256], "padding": 0, "style": styles(art),
            "frames": [{"at": [0, 0]}]})
    print(f"{len(names)} creatures")


if __name__ == "__main__":
    sys.exit(main())
