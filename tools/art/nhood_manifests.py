#!/usr/bin/env python3
"""Writes the manifests of the neighbourhood's, the dock's and the moving van's pictures.

Each picture is one manifest under art/images/ (a plain picture, drawn untrimmed at its cell so
the scene's anchors fall where they are meant to). Run it after changing a list below; the
manifests are committed.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "art")

FOLDERS = {"mushroom": 1, "enchanted": 2, "haunted_house": 3}
SEASONS = {  # suffix: island grass, its darker rim, marks
    "": {"top": "#6bcb77", "topdark": "#3f9a4e", "spring": 0, "fall": 0},
    "_spring": {"top": "#7fd48a", "topdark": "#3f9a4e", "spring": 1, "fall": 0},
    "_fall": {"top": "#b7c25a", "topdark": "#7c8a36", "spring": 0, "fall": 1},
    "_winter": {"top": "#f4f8ff", "topdark": "#c8d6ea", "spring": 0, "fall": 0},
}
LEAVES = {  # folder: leaf, leafdark, bloom
    "mushroom": ("#6bcb77", "#3f9a4e", "#ff8fc7"),
    "enchanted": ("#4dd4c6", "#2f9a90", "#ffd93d"),
    "haunted_house": ("#7d7497", "#4b3e63", "#ff9f43"),
}
FALL_LEAVES = ("#ff9f43", "#c96a1e", "#ffd93d")
MAILBOX = {"mushroom": ("#4d96ff", "#2f64c4"), "enchanted": ("#9b72cf", "#6a4a9c"), "haunted_house": ("#6f7a88", "#3b2a4d")}
STORE = {"mushroom": ("#ff5a5f", "#fff6e4"), "enchanted": ("#9b72cf", "#fff6e4"), "haunted_house": ("#ff9f43", "#8d8aa3")}
GATE = {"mushroom": ("#4dd4c6", "#2f9a90"), "enchanted": ("#ff8fc7", "#c95a92"), "haunted_house": ("#9b72cf", "#6a4a9c")}
HOUSE_CELL = {"mushroom": [280, 300], "enchanted": [320, 320], "haunted_house": [300, 320]}
BACKYARD = {  # folder: file name, cell, fence colour
    "mushroom": ("backyard", [220, 120], "#fff6e4"),
    "enchanted": ("btn_backyard", [230, 310], "#ffc2ea"),
    "haunted_house": ("btn_backyard", [220, 214], "#aab4c0"),
}


def write(path, svg, cell, vars_=None):
    manifest = {"svg": svg, "cell": cell, "padding": 0, "trim": False, "frames": [{"at": [0, 0], "vars": vars_ or {}}]}
    full = os.path.join(ROOT, "images", path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(manifest, f, indent=1)
        f.write("\n")


def main():
    base = "neighborhood/houses/"
    for suffix, v in SEASONS.items():
        write(base + "mushroom/island" + suffix, "svg/neighborhood/island.svg", [900, 420], v)
    for folder, kind in FOLDERS.items():
        d = base + folder + "/"
        for suffix in SEASONS:
            leaf, dark, bloom = FALL_LEAVES if suffix == "_fall" else LEAVES[folder]
            for i in (1, 2):
                write(d + "details_%d%s" % (i, suffix), "svg/neighborhood/details.svg", [600, 110],
                      {"kind": i, "leaf": leaf, "leafdark": dark, "bloom": bloom, "snow": int(suffix == "_winter")})
        for suffix in ("", "_winter"):
            snow = int(bool(suffix))
            window = "#ffd93d" if folder == "haunted_house" else "#bfe6ff"
            write(d + "house" + suffix, "svg/neighborhood/house.svg", HOUSE_CELL[folder],
                  {"kind": kind, "snow": snow, "locked": 0, "windowfill": window})
            if folder != "mushroom":
                write(d + "house_locked" + suffix, "svg/neighborhood/house.svg", HOUSE_CELL[folder],
                      {"kind": kind, "snow": snow, "locked": 1, "windowfill": window})
            box, boxdark = MAILBOX[folder]
            write(d + "mailbox" + suffix, "svg/neighborhood/mailbox.svg", [90, 120], {"boxfill": box, "boxdark": boxdark, "snow": snow})
            awning, wall = STORE[folder]
            write(d + "store" + suffix, "svg/neighborhood/store.svg", [260, 240], {"awning": awning, "wall": wall, "snow": snow})
            arch, archdark = GATE[folder]
            write(d + "nestara_dock" + suffix, "svg/neighborhood/gate.svg", [220, 230],
                  {"arch": arch, "archdark": archdark, "glow": "#bfe6ff", "snow": snow})
            write(d + "nestara_dock_visiting" + suffix, "svg/neighborhood/gate.svg", [220, 230],
                  {"arch": "#ffc93c", "archdark": "#e0961a", "glow": "#fff0a8", "snow": snow})
            name, cell, fence = BACKYARD[folder]
            if folder != "haunted_house" or not suffix:
                write(d + name + suffix, "svg/neighborhood/backyardgate.svg", cell,
                      {"fence": fence, "leaf": LEAVES[folder][0], "snow": snow})
    write(base + "mushroom/bridge", "svg/neighborhood/bridge.svg", [220, 110])
    write("neighborhood/moon", "svg/neighborhood/moon.svg", [420, 420], {"full": 0})
    write("neighborhood/moon_full", "svg/neighborhood/moon.svg", [420, 420], {"full": 1})
    write("neighborhood/sky_day", "svg/neighborhood/nhsky.svg", [1300, 800], {"night": 0})
    write("neighborhood/sky_night", "svg/neighborhood/nhsky.svg", [1300, 800], {"night": 1})
    write("neighborhood/magic", "svg/neighborhood/magic.svg", [180, 220])
    write("neighborhood/goofhead", "svg/neighborhood/goofhead.svg", [130, 120])
    write("neighborhood/smoke", "svg/neighborhood/puff.svg", [64, 64], {"dirt": 0})
    write("neighborhood/dirt", "svg/neighborhood/puff.svg", [64, 64], {"dirt": 1})
    write("menus/npc_state_alert_mailbox", "svg/neighborhood/alert.svg", [70, 80])
    for name, ribbon, dark in (("enchanted_castle", "#fff6e4", "#9b72cf"), ("haunted_house", "#4b3e63", "#ffc93c"),
                               ("mushroom_house", "#fff6e4", "#ff5a5f")):
        write("neighborhood/dock/banner_" + name, "svg/neighborhood/banner.svg", [440, 90], {"ribbon": ribbon, "ribbondark": dark})
    write("neighborhood/dock/bx_sale_house", "svg/neighborhood/saletag.svg", [220, 80])
    write("neighborhood/dock/icon_charm_banner", "svg/neighborhood/iconwrap.svg", [40, 40], {"icon": "svg/icons/charm.svg"})
    write("neighborhood/dock/icon_moon_timer", "svg/neighborhood/iconwrap.svg", [48, 48], {"icon": "svg/icons/moon.svg"})
    write("nestara/online/bg_nestara_online", "svg/neighborhood/sky.svg", [1100, 760])
    write("global_assets/popup/popup_landscape_info", "svg/ui/panel.svg", [640, 210], {"lines": 0})
    write("npc/mrpeeg/van", "svg/neighborhood/van.svg", [520, 300], {"mask": 0})
    write("npc/mrpeeg/van_mask", "svg/neighborhood/van.svg", [520, 300], {"mask": 1})
    write("npc/mrpeeg/van_blinker_on", "svg/neighborhood/blinker.svg", [60, 60], {"lit": 1})
    write("npc/mrpeeg/van_blinker_off", "svg/neighborhood/blinker.svg", [60, 60], {"lit": 0})
    write("npc/mrpeeg/van_box", "svg/neighborhood/box.svg", [120, 110])
    # The sky's cloud sheet: seven frames, the first three drawn by the neighbourhood.
    clouds = {"shape": "atlas", "svg": "svg/tut/clouds.svg", "cell": [360, 140], "padding": 2,
              "frames": [{"name": "cloud_%d" % i, "vars": {"kind": 1 + (i + 1) % 2, "cloudfill": "#ffffff"}} for i in range(1, 8)]}
    path = os.path.join(ROOT, "tables", "tut", "clouds.json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(clouds, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
