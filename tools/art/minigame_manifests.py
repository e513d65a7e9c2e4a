#!/usr/bin/env python3
"""Writes the minigame atlases' manifests (art/tables/minigames/...) from their fixed frame lists.

Run by hand after changing a list; the manifests are committed. Frame numbers follow the byte order
of the names, so every list is checked to be in that order.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "art", "tables", "minigames")


def write(rel, manifest):
    names = [f["name"] for f in manifest["frames"] if f.get("name")]
    if manifest.get("ordered", True):
        assert names == sorted(names), rel + ": frames out of byte order"
    manifest.pop("ordered", None)
    path = os.path.join(ROOT, rel + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(manifest, f, indent=1)
        f.write("\n")


def frame(name, svg, cell, **kw):
    f = {"name": name, "svg": svg, "cell": list(cell)}
    vars_ = kw.pop("vars", None)
    if vars_:
        f["vars"] = vars_
    f.update(kw)
    return f


def box(name, cell, fill, dark, radius=0.2, **kw):
    return frame(name, "svg/ui/box.svg", cell, trim=False,
                 vars={"boxfill": fill, "boxdark": dark, "radius": radius, "bw": 4}, **kw)


# ---- tile merging ----
TILE = "svg/minigames/tiles.svg"
TILE_COLOURS = {2: "#fff1c9", 4: "#ffe39a", 8: "#ffc06b", 16: "#ff9a5c", 32: "#ff7a7a", 64: "#ff5aa5",
                128: "#d77bff", 256: "#9b8cff", 512: "#6fa8ff", 1024: "#4fd1c5", 2048: "#6bcb77", 4096: "#ffd93d"}


def tile(v):
    digits = len(str(v))
    extra = {"stored": [5, 5, 118, 118], "at": [619, 642]} if v == 2 else {}
    return frame("tile_%d" % v, TILE, (128, 128), trim=True,
                 vars={"k": 4, "v": v, "c": TILE_COLOURS[v], "fs": [0, 64, 58, 46, 38][digits],
                       "tc": "#ffffff" if v >= 8 else "#3b2a4d"}, **extra)


def dovovazadev():
    frames = [
        frame("bx_score", TILE, (230, 120), trim=False, vars={"k": 1}),
        frame("gameboard", TILE, (524, 524), trim=False, vars={"k": 2, "boardfill": "#c9a27a", "welldark": "#8a6446"}),
        frame("gameplay", TILE, (320, 150), trim=False, vars={"k": 3}),
        frame("prof_zaru", "svg/npc/zaru.svg", (256, 256), trim=True,
              vars={"pose": 2, "t": 0, "hat": 0, "gown": "#4d96ff", "bust": 0, "bx": 20, "by": 4, "bw": 216, "bh": 249}),
    ]
    tiles = sorted(("tile_%d" % v, v) for v in TILE_COLOURS)
    frames += [tile(v) for _, v in tiles]
    frames.append(frame("tile_progression", TILE, (640, 60), trim=False, vars={"k": 5}))
    write("2048/dovovazadev", {"shape": "atlas", "padding": 2, "frames": frames})


def countdown():
    cd = "svg/minigames/countdown.svg"
    write("countdown", {"shape": "sized", "padding": 2, "image": [512, 1024], "frames": [
        frame("countdown_1", cd, (195, 238), trim=False, at=[2, 242], vars={"n": 1}),
        frame("countdown_2", cd, (195, 238), trim=False, at=[199, 242], vars={"n": 2}),
        frame("countdown_3", cd, (195, 238), trim=False, at=[2, 482], vars={"n": 3}),
        frame("countdown_go", cd, (472, 238), trim=False, at=[2, 2], vars={"n": 4}),
    ]})


# ---- egg balance ----
EB = "svg/minigames/eggbalance.svg"


def eggbalance():
    f = []
    f += [frame("boulder_%d" % v, EB, (90 + v * 14, 70 + v * 8), trim=True, vars={"k": 1, "v": v}) for v in range(1, 5)]
    f += [frame("cactus_%d" % v, EB, (90, 120 + v * 14), trim=True, vars={"k": 2, "v": v}) for v in range(1, 7)]
    f += [frame("grass_%d" % v, EB, (70 + v * 4, 50 + v * 3), trim=True, vars={"k": 3, "v": v}) for v in range(1, 9)]
    f += [frame("mg_eb_cheerconfetti%d" % v, EB, (320, 160), trim=True, vars={"k": 4, "v": v}) for v in (1, 2)]
    f += [
        frame("mg_eb_cheeringstands", EB, (360, 220), trim=True, vars={"k": 5}),
        frame("mg_eb_finishline", EB, (1000, 64), trim=False, vars={"k": 6}),
        frame("mg_eb_implement_easy_spoon", EB, (230, 70), trim=True, vars={"k": 7}),
        frame("mg_eb_implement_hard_wand", EB, (230, 40), trim=True, vars={"k": 9}),
        frame("mg_eb_implement_med_starwand", EB, (230, 70), trim=True, vars={"k": 8}),
        frame("mg_eb_lose_stopwatch", EB, (150, 170), trim=True, vars={"k": 10}),
        frame("mg_eb_speedometer", EB, (220, 120), trim=True, vars={"k": 11}),
        frame("mg_eb_speedometer_needle", EB, (22, 96), trim=True, vars={"k": 12}),
        frame("speedometer_needle", EB, (16, 60), trim=True, vars={"k": 13}),
        frame("spire1", EB, (110, 280), trim=True, vars={"k": 14, "v": 1}),
        frame("spire2", EB, (90, 230), trim=True, vars={"k": 14, "v": 2}),
        frame("ui_phonesidetoside", EB, (200, 200), trim=True, vars={"k": 15}),
        frame("ui_phonetilt", EB, (200, 200), trim=True, vars={"k": 16}),
        frame("ui_tiltarrow", EB, (200, 120), trim=True, vars={"k": 17}),
    ]
    write("eggbalance/eggbalance", {"shape": "atlas", "padding": 2, "frames": f})
    # Two strips of one scene, drawn at one point: each keeps its place in the 1204 x 720 picture.
    write("eggbalance/eggbalancebg", {"shape": "atlas", "padding": 2, "frames": [
        frame("mg_eb_background_bottom", EB, (1204, 720), trim=True, stored=[0, 509, 1204, 211], at=[2, 517], vars={"k": 18}),
        frame("mg_eb_background_top", EB, (1204, 720), trim=True, stored=[0, 0, 1204, 512], at=[2, 2], vars={"k": 18}),
    ]})
    # One 2048 x 2048 road cut in four quarters, no gap, no padding, shipped as JPEG.
    quarters = [(0, 0), (0, 1024), (1024, 0), (1024, 1024)]
    write("eggbalance/eggbalanceterrain", {"shape": "atlas", "padding": 0, "jpeg": True, "image": [2048, 2048], "frames": [
        frame("mg_eb_terrain%d" % (i + 1), EB, (1024, 1024), trim=False, at=[x, y],
              vars={"k": 19, "ox": x, "oy": y}) for i, (x, y) in enumerate(quarters)]})
    write("eggbalance/mg_eb_difficulty", {"shape": "sized", "padding": 2, "image": [847, 203], "frames": [
        frame("Difficulty_BG", EB, (475, 199), trim=False, at=[2, 2], vars={"k": 20}),
        frame("Difficulty_Easy", EB, (117, 150), trim=False, at=[479, 2], vars={"k": 21, "lv": 1}),
        frame("Difficulty_Hard", EB, (128, 150), trim=False, at=[717, 2], vars={"k": 21, "lv": 3}),
        frame("Difficulty_Medium", EB, (117, 150), trim=False, at=[598, 2], vars={"k": 21, "lv": 2}),
    ]})


if __name__ == "__main__":
    eggbalance()
    dovovazadev()
    countdown()
