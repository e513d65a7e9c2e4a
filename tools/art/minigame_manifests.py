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


# ---- code breaking ----
CB = "svg/minigames/codebreak.svg"
PERSONALITIES = ["athletic", "cute", "dark", "nerdy", "normal", "pretty"]
PERSONALITY_COLOURS = {"athletic": "#ff9f43", "cute": "#ff8fc7", "dark": "#7a5bb5", "nerdy": "#4d96ff",
                       "normal": "#6bcb77", "pretty": "#e05ad0"}
# Frame numbers of each personality's eight code objects and of its second set, as the game reads them.
CODE_OBJECTS = {"athletic": list(range(1, 9)), "cute": list(range(17, 25)), "dark": list(range(33, 41)),
                "nerdy": list(range(62, 69)) + [77], "normal": list(range(78, 84)) + [92, 93],
                "pretty": list(range(99, 106)) + [114]}
SECOND_SET = {"athletic": range(9, 17), "cute": range(25, 33), "dark": range(41, 49), "nerdy": range(69, 77),
              "normal": range(84, 92), "pretty": range(106, 114)}


def rorarizariz():
    by = {}
    for pi, pers in enumerate(PERSONALITIES):
        for o, n in enumerate(CODE_OBJECTS[pers], 1):
            by[n] = ("obj", {"k": 1, "o": o, "p": pi + 1, "c": PERSONALITY_COLOURS[pers], "sc": 1}, (96, 90))
        for o, n in enumerate(SECOND_SET[pers], 1):
            by[n] = ("obj2", {"k": 1, "o": o, "p": pi + 1, "c": PERSONALITY_COLOURS[pers], "sc": 0.6}, (96, 90))
    fixed = {49: ({"k": 3}, (1136, 110)), 50: ({"k": 4}, (240, 300)), 51: ({"k": 5}, (150, 150)),
             52: ({"k": 6, "side": 0}, (300, 90)), 53: ({"k": 6, "side": 1}, (300, 90)),
             54: ({"k": 7, "sel": 0}, (100, 100)), 55: ({"k": 7, "sel": 1}, (100, 100)),
             94: ({"k": 10, "n": 8}, (420, 420)), 95: ({"k": 10, "n": 6}, (340, 340)),
             118: ({"k": 11, "on": 0}, (220, 90)), 119: ({"k": 11, "on": 1}, (220, 90)),
             120: ({"k": 12, "c": "#3b2a4d"}, (40, 40)), 121: ({"k": 12, "c": "#6bcb77"}, (40, 40)),
             122: ({"k": 12, "c": "#ffd93d"}, (40, 40)),
             124: ({"k": 2, "sc": 1}, (96, 90)), 125: ({"k": 2, "sc": 0.6}, (96, 90))}
    for t, n in enumerate((56, 57, 58)):
        fixed[n] = ({"k": 8, "t": t}, (420, 220))
    for t, n in enumerate((59, 60, 61)):
        fixed[n] = ({"k": 9, "t": t}, (70, 70))
    for t, n in enumerate((115, 116, 117)):
        fixed[n] = ({"k": 9, "t": t}, (56, 56))
    for n in (96, 97, 98, 123):
        fixed[n] = ({"k": 13}, (60, 60))
    frames = []
    for n in range(1, 126):
        if n in by:
            _, vars_, cell = by[n]
        else:
            vars_, cell = fixed[n]
        frames.append(frame("rz_%03d" % n, CB, cell, trim=True, vars=vars_))
    frames += [
        # The how-to page stacks its three pins one text line apart (about 46 points): 40 keeps
        # each beside its own line. The wheel's text stands 165 points under its centre, two lines
        # in most languages: 260 keeps the wheel clear of it.
        frame("ui_htp_pins_black", CB, (40, 40), trim=True, vars={"k": 12, "c": "#3b2a4d"}),
        frame("ui_htp_pins_green", CB, (40, 40), trim=True, vars={"k": 12, "c": "#6bcb77"}),
        frame("ui_htp_pins_yellow", CB, (40, 40), trim=True, vars={"k": 12, "c": "#ffd93d"}),
        frame("ui_htp_wheel", CB, (260, 260), trim=True, vars={"k": 10, "n": 8}),
    ]
    write("rorarizariz/rorarizariz", {"shape": "atlas", "padding": 2, "frames": frames})
    # Five 256 x 256 cells of the confirm button: four states and a taller fifth.
    write("rorarizariz/confirmbtn", {"shape": "bare", "padding": 2, "frames": [
        {"svg": CB, "cell": [256, 256], "trim": True, "stored": [33, 85 if st == 5 else 91, 190, 79 if st == 5 else 73],
         "vars": {"k": 14, "st": st}} for st in range(1, 6)]})


def existing(rel):
    """The frames an earlier manifest gave by name (kept so their readers' layouts stay as they are)."""
    path = os.path.join(ROOT, rel + ".json")
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        return {e["name"]: e for e in json.load(f).get("frames", []) if e.get("name")}


def kept(old, name, fallback):
    e = dict(old.get(name, fallback))
    e["name"] = name
    return e


# ---- fashion ----
FA = "svg/minigames/fashion.svg"


def dozodaderidav():
    old = existing("dozodaderidav/dozodaderidav")
    bubbles = {"blue": "#6fa8ff", "pink": "#ff8fc7", "purple": "#b07cff"}
    frames = [frame("bubble_" + c, FA, (147, 147), trim=True, vars={"k": 1, "c": v}) for c, v in sorted(bubbles.items())]
    frames += [
        frame("burst_positive_feedback", FA, (220, 220), trim=True, vars={"k": 2}),
        frame("bx_round", FA, (240, 110), trim=False, vars={"k": 3}),
        frame("bx_timer", FA, (260, 100), trim=False, vars={"k": 4}),
        frame("curtain", FA, (296, 785), trim=False, vars={"k": 5}),
        # wide enough for the page's lower text, which stands 80 right of the picture's middle
        frame("gameplay_popup", FA, (704, 400), trim=False, vars={"k": 6}),
        frame("icon_timer_decrease", FA, (124, 103), trim=True, vars={"k": 7, "up": 0}),
        frame("icon_timer_increase", FA, (124, 103), trim=True, vars={"k": 7, "up": 1}),
        frame("particle_positive_feedback", FA, (40, 40), trim=True, vars={"k": 8}),
    ]
    write("dozodaderidav/dozodaderidav", {"shape": "atlas", "padding": 2, "frames": frames})


# ---- the shared results popup and difficulty pickers ----
COIN_STEPS = [{"w": 66, "h": 66, "cx": 35, "cy": 35.5, "edge": 0, "back": -1},
              {"w": 52, "h": 67, "cx": 35, "cy": 35.5, "edge": 2, "back": -1},
              {"w": 22, "h": 67, "cx": 35, "cy": 35.5, "edge": 0, "back": 1},
              {"w": 52, "h": 67, "cx": 35, "cy": 35.5, "edge": -2, "back": 1}]


def coins(prefix="coin_spin_"):
    return [frame(prefix + str(i + 1), "svg/fx/coinspin.svg", (70, 71), trim=True, vars=dict(v)) for i, v in enumerate(COIN_STEPS)]


def minigames():
    old = existing("minigames")
    tiers = {1: "#cd7f32", 2: "#c0c7d0", 3: "#ffd93d"}
    frames = [
        kept(old, "bx_coins_earned", box("bx_coins_earned", (320, 70), "#fff6e4", "#e8cfa6")),
        box("bx_difficulty", (420, 170), "#fff6e4", "#e8cfa6", radius=0.15),
        box("bx_minigame_name", (320, 70), "#ffd93d", "#e0961a", radius=0.4),
        box("bx_reward_earned", (180, 180), "#fff3b0", "#ffb43d"),
        kept(old, "bx_reward_unearned", box("bx_reward_unearned", (180, 180), "#efe6d6", "#c9b99c")),
    ]
    frames += coins()
    frames += [kept(old, "difficulty_easy", {}), kept(old, "difficulty_hard", {}), kept(old, "difficulty_med", {}),
               # the ribbon hangs over the sheet's left edge from 30 outside it to short of the
               # score's label 40 inside it, while it pulses
               frame("icon_high_score", "svg/minigames/rosette.svg", (64, 100), trim=False),
               kept(old, "icon_reward_earned", {})]
    frames += [kept(old, "icon_reward_tier_%d" % t, {}) for t in (1, 2, 3)]
    frames.append(frame("icon_star_small", "svg/ui/icon.svg", (44, 44), trim=True, vars={"icon": "svg/icons/star.svg"}))
    frames += [box("reward_earned_tier_%d" % t, (139, 148), "#fff3b0", tiers[t]) for t in (1, 2, 3)]
    frames += [box("reward_unearned_tier_%d" % t, (139, 148), "#efe6d6", "#c9b99c") for t in (1, 2, 3)]
    write("minigames", {"shape": "atlas", "padding": 2, "frames": frames})


# ---- pattern memory ----
PM = "svg/minigames/pattern.svg"


def rirevide():
    old = existing("rirevide/rirevide")
    frames = [
        frame("bx_request_successful", PM, (420, 110), trim=False, vars={"k": 1}),
        frame("bx_round", PM, (220, 90), trim=False, vars={"k": 2}),
        frame("bx_roundcard", PM, (420, 260), trim=False, vars={"k": 3}),
        frame("dancefloor_glitter", PM, (960, 300), trim=True, vars={"k": 4}),
        frame("dancefloor_glow", PM, (960, 300), trim=True, vars={"k": 5}),
        frame("eggjam_spotlight", PM, (200, 420), trim=True, vars={"k": 6}),
        frame("rirevide_dancefloor", PM, (960, 300), trim=True, vars={"k": 7}),
        frame("stoneegg_bluelight", PM, (200, 260), trim=True, vars={"k": 8, "c": "#6fa8ff"}),
        frame("stoneegg_greenlight", PM, (200, 260), trim=True, vars={"k": 8, "c": "#6bcb77"}),
        frame("tap_circle", PM, (132, 133), trim=True, vars={"k": 9}),
        frame("tap_incorrect", PM, (132, 133), trim=True, vars={"k": 10}),
        kept(old, "ui_htp_box", {}), kept(old, "ui_htp_grow", {}), kept(old, "ui_htp_tap", {}),
    ]
    write("rirevide/rirevide", {"shape": "atlas", "padding": 2, "frames": frames})


# ---- sleep ----
SL = "svg/minigames/sleep.svg"


def sleeping():
    frames = [frame("bindle_" + p, SL, (106, 128), trim=False, vars={"k": 1, "c": PERSONALITY_COLOURS[p], "zzz": 0})
              for p in PERSONALITIES]
    frames.append(frame("bindle_zzz", SL, (106, 128), trim=False, vars={"k": 1, "c": "#9fb8ff", "zzz": 1}))
    frames += [frame("bomb_%d" % (t + 1), SL, (128, 128), trim=True, vars={"k": 2, "t": t}) for t in range(3)]
    for t in range(1, 13):
        extra = {"stored": [158, 237, 69, 23], "at": [390, 212]} if t == 1 else {}
        frames.append(frame("explosion_%02d" % t, SL, (385, 260), trim=True, vars={"k": 3, "t": t}, **extra))
    frames += [frame("rope_%d" % st, SL, (64, 64), trim=True, vars={"k": 4, "st": st}) for st in (1, 2, 3)]
    frames += [frame("sheep_%d" % st, SL, (122, 99), trim=True, vars={"k": 5, "st": st}) for st in (1, 2, 3)]
    write("sleepmg/sleeping", {"shape": "atlas", "padding": 2, "frames": frames})


# ---- space flyer ----
SP = "svg/minigames/space.svg"


def vuvirezu():
    old = existing("space_egg/vuvirezu")
    frames = [frame("asteroid_%d" % v, SP, (90 + v * 20, 80 + v * 18), trim=True, vars={"k": 1, "v": v}) for v in (1, 2, 3)]
    frames += [frame("blackhole", SP, (300, 300), trim=True, vars={"k": 2}),
               frame("bx_score", SP, (240, 90), trim=False, vars={"k": 3})]
    frames += [frame("cloud_%d" % v, SP, (200 + v * 30, 120 + v * 10), trim=True, vars={"k": 4, "v": v}) for v in (1, 2, 3)]
    frames += coins()
    frames += [
        frame("egg_spaceship", SP, (150, 200), trim=True, vars={"k": 5}),
        kept(old, "gameplay_popup", frame("gameplay_popup", SP, (300, 220), trim=False, vars={"k": 3})),
        frame("kaboom", SP, (220, 220), trim=True, vars={"k": 7}),
    ]
    for name, t in (("meteor_1", 0), ("meteor_2", 1), ("meteor_3", 2), ("meteor_4", 3)):
        frames.append(frame(name, SP, (232, 275), trim=True, vars={"k": 8, "t": t}))
    frames += [frame(name, SP, (150, 200), trim=True, vars={"k": 6, "pc": pc}) for name, pc in
               (("ship_bottomleft", 1), ("ship_bottomright", 2), ("ship_left", 3), ("ship_right", 4), ("ship_top", 5))]
    frames += [
        frame("super_star", SP, (76, 76), trim=True, vars={"k": 9, "glow": 0, "outline": 0}),
        frame("super_star_glow", SP, (220, 220), trim=True, vars={"k": 9, "glow": 1, "outline": 0}),
        frame("super_star_outline", SP, (190, 250), trim=True, vars={"k": 9, "glow": 0, "outline": 1}),
        frame("vfx_coin_glow", SP, (120, 120), trim=True, vars={"k": 10}),
        frame("vfx_particle_singularity", SP, (48, 48), trim=True, vars={"k": 11}),
        frame("vfx_particle_transition", SP, (64, 32), trim=True, vars={"k": 12}),
    ]
    write("space_egg/vuvirezu", {"shape": "atlas", "padding": 2, "frames": frames})


# ---- plain pictures the minigames draw ----
IMAGES = os.path.join(os.path.dirname(__file__), "..", "..", "art", "images")


def picture(rel, svg, cell, vars_, frames=None, **kw):
    m = {"svg": svg, "cell": list(cell), "padding": kw.pop("padding", 0), "trim": False, "vars": vars_,
         "frames": frames or [{"at": [0, 0]}]}
    m.update(kw)
    path = os.path.join(IMAGES, rel + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(m, f, indent=1)
        f.write("\n")


ERAS = {"primordial": ("#7fc96b", "#3f8a4e"), "prehistoric": ("#c9a27a", "#8a6446"), "modern": ("#9fb8d6", "#5a7aa6"),
        "future": ("#6fd6e8", "#2f8aa6"), "astral": ("#7a5bb5", "#3a2a6a")}
GAME_BUTTONS = {"2048": ("#ffd93d", "#d9a916", "svg/icons/stack.svg"),
                "codebreaker": ("#9b72cf", "#6a4a9c", "svg/icons/dice.svg"),
                "dozodaderidav": ("#ff8fc7", "#d05a96", "svg/icons/hat.svg"),
                "eggbalance": ("#ff9f43", "#c46d1a", "svg/icons/eggbalance.svg"),
                "rirevide": ("#6bcb77", "#3f9a4e", "svg/icons/note.svg"),
                "vuvirezu": ("#4d96ff", "#2f64c4", "svg/icons/moon.svg")}


def pictures():
    big = (1204, 720)
    picture("minigames/2048/bg_classroom", TILE, big, {"k": 6, "sky": "#ffe9c9", "ground": "#e0b088"})
    for era, (fill, dark) in ERAS.items():
        picture("minigames/2048/gameboard_" + era, TILE, (524, 524), {"k": 2, "boardfill": fill, "welldark": dark})
    picture("minigames/2048/mask_starburst", "svg/minigames/masks.svg", (512, 512), {"k": 1})
    picture("minigames/eggbalance/dusty_overlay", "svg/minigames/masks.svg", big, {"k": 2})
    picture("minigames/eggbalance/mg_eb_mask", "svg/minigames/masks.svg", (1024, 580), {"k": 3})
    picture("minigames/dozodaderidav/bg_dozodaderidav", FA, big, {"k": 9})
    picture("minigames/rirevide/bg_rirevide", PM, big, {"k": 11})
    picture("minigames/rorarizariz/bg_rorarizariz", CB, big, {"k": 15})
    picture("minigames/rorarizariz/guessbackground_animated", CB, (421, 720), {"k": 16},
            frames=[{"at": [2, 2], "vars": {"t": 0}}, {"at": [425, 2], "vars": {"t": 1}}], padding=2)
    for pers in PERSONALITIES:
        picture("minigames/sleepmg/spinning_" + pers, SL, (720, 731), {"k": 6, "c": PERSONALITY_COLOURS[pers], "t": 0})
    picture("minigames/space_egg/egg_singularity", SL, (160, 160), {"k": 7})
    for v in (1, 2, 3):
        picture("minigames/space_egg/bg_%d" % v, SP, big, {"k": 13, "v": v}, jpeg=True)
    for game, (fill, dark, icon) in GAME_BUTTONS.items():
        picture("global_assets/buttons/btn_game_" + game, "svg/ui/button.svg", (120, 120),
                {"btnfill": fill, "btndark": dark, "round": 1, "icon": icon, "iconscale": 0.62})


if __name__ == "__main__":
    pictures()
    dozodaderidav()
    minigames()
    rirevide()
    sleeping()
    vuvirezu()
    rorarizariz()
    eggbalance()
    dovovazadev()
    countdown()
