#!/usr/bin/env python3
"""Writes the manifests of the face-part prop sheets (eyes, mouths, glints) and of the eye parts
(sclera, pupil, masks) under art/tables/. The frame numbers are stored data (saved faces and the
canned face animations hold them), so the state lists below are in their fixed order.

Run from the repository root after changing a list; the manifests are committed."""
import json
import os

EYE_STATES = ["angrier", "angry", "blink_cute", "blink_neutral", "blink_poke", "blink_sleeping", "dizzy",
              "happier", "happy", "neutral", "sad", "sadder", "saddest", "sleepy", "surprised", "tired"]
OPEN = {1, 2, 8, 9, 10, 11, 12, 13, 14, 15, 16}
MOUTH_STATES = ["angrier", "angry", "chew1", "chew2", "chew3", "chew4", "cute", "cuter", "feeding", "happier",
                "happy", "neutral", "sad", "sadder", "saddest", "surprised"]
CURRENT = ["normal", "sprout", "ember", "coral", "shadow", "golden", "galaxy", "sugar", "sundae", "fossil",
           "circuit", "rainbow", "pixie"]
# Lid colours of the older egg types (the current ones take their egg body colour).
OLDER_LID = {"cloud": "#eef4ff", "crystal": "#c9ecff", "dragon": "#8fd46b", "fire": "#ff8a4a", "flower": "#ffd0e4",
             "ghost": "#f2f0ff", "heart": "#ff9fb8", "monster": "#b58ce0", "mood": "#ffe38a", "phantom": "#b8b2d8",
             "snow": "#ffffff", "space": "#5c5aa8", "spring": "#c6f0a0", "swamp": "#8fb878", "yeti": "#e8f2f8",
             "tut": "#fff0d4", "blue": "#9fd0ff"}
# Egg types whose eye sheets are trimmed, with their cell side.
EYE_CELL = {"normal": (128, False), "sprout": (128, False), "ember": (128, True), "coral": (256, True),
            "shadow": (128, True), "golden": (256, True), "galaxy": (128, True), "sugar": (128, False),
            "sundae": (128, True), "fossil": (128, True), "circuit": (128, True), "rainbow": (128, True),
            "pixie": (128, True)}
OLDER_EYE_CELL = {"tut": (91, 108), "cloud": (64, 115), "crystal": (67, 60), "dragon": (118, 134), "fire": (117, 143),
                  "flower": (120, 124), "ghost": (74, 81), "heart": (138, 142), "monster": (106, 95), "mood": (115, 132),
                  "phantom": (115, 136), "snow": (120, 116), "space": (138, 143), "spring": (128, 153),
                  "swamp": (103, 115), "yeti": (105, 113)}
# Frames one pixel narrower (w) or shorter (h) than their sheet's cell.
OLDER_EYE_ODD = {"heart": {4: (0, -1)}, "mood": {2: (-1, 0), 8: (-1, 0)}, "phantom": {2: (-1, 0), 8: (-1, 0)},
                 "spring": {2: (-1, 0), 7: (-1, 0), 8: (-1, 0)}}
OLDER_MOUTH_CELL = {"dragon": (103, 83), "flower": (76, 70), "heart": (79, 68), "monster": (84, 77), "mood": (90, 58),
                    "phantom": (96, 73), "snow": (85, 80), "space": (82, 86), "spring": (84, 71), "yeti": (72, 59)}
OLDER_MOUTH_ODD = {"flower": {3: (0, -1)}, "phantom": {11: (0, -1)}}
# Mouth sheets without a common cell: each picture its own size, by state.
MOUTH_OWN = {"tut": 1.0, "cloud": 0.8, "crystal": 0.7, "fire": 0.9, "ghost": 0.75, "swamp": 0.85}
MOUTH_OWN_SIZE = [(84, 52), (66, 30), (52, 24), (54, 30), (50, 54), (46, 34), (50, 22), (52, 30), (64, 64), (82, 56),
                  (62, 42), (44, 16), (50, 26), (62, 32), (72, 50), (36, 40)]
HIGHLIGHTS = {"circuit": (128, True), "coral": (256, False), "ember": (128, False), "fossil": (128, True),
              "galaxy": (256, True), "pixie": (128, True), "rainbow": (256, False), "sugar": (256, True),
              "sundae": (None, False), "normal": (128, False), "sprout": (128, False), "shadow": (128, False),
              "golden": (256, False)}

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "art", "tables")


def cap(t):
    return t[0].upper() + t[1:]


def write(rel, manifest):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("{\n")
        items = list(manifest.items())
        for i, (k, v) in enumerate(items):
            if k == "frames":
                f.write('  "frames": [\n')
                f.write(",\n".join("    " + json.dumps(e) for e in v))
                f.write("\n  ]")
            else:
                f.write("  %s: %s" % (json.dumps(k), json.dumps(v)))
            f.write(",\n" if i + 1 < len(items) else "\n")
        f.write("}\n")


STYLE = json.load(open(os.path.join(ROOT, "..", "style.json")))


def lid_vars(t):
    return {"lid": STYLE["egg"][t]["body"]} if t in CURRENT else {"lid": OLDER_LID[t]}


def eye_frames(t, count, named=False):
    frames = []
    for n in range(1, count + 1):
        e = {"name": (EYE_STATES[n - 1] if n != 6 else "blink_sleep") if named else None,
             "vars": {"st": n, "open": 1 if n in OPEN else 0}}
        frames.append(e)
    return frames


def eyes():
    for t in CURRENT:
        side, trim = EYE_CELL[t]
        m = {"shape": "atlas" if t == "ember" else "bare", "svg": "svg/face/eye.svg", "cell": [side, side],
             "trim": trim, "vars": lid_vars(t), "frames": eye_frames(t, 16, t == "ember")}
        fr = m["frames"]
        if t == "ember":
            m["vars"]["dy"] = 6
            fr[0].update({"stored": [3, 16, 119, 103], "at": [378, 40]})
            fr[3].update({"stored": [18, 58, 91, 25], "at": [360, 240]})
        if t == "coral":
            fr[14] = {"name": None, "sameas": 10}
        if t == "golden":
            fr[13] = {"name": None, "sameas": 11}
        if t == "pixie":
            fr[14]["trim"] = False
        write("props/eyes/i%s.json" % cap(t), m)
    for t, (w, h) in OLDER_EYE_CELL.items():
        m = {"shape": "bare", "svg": "svg/face/eye.svg", "cell": [w, h], "trim": False, "vars": lid_vars(t),
             "frames": eye_frames(t, 11)}
        for n, (dw, dh) in OLDER_EYE_ODD.get(t, {}).items():
            m["frames"][n - 1]["cell"] = [w + dw, h + dh]
        if t == "flower":
            m["frames"][0]["at"] = [0, 0]
        write("props/eyes/i%s.json" % cap(t), m)
    # The blue eye belongs to no egg: ten pictures of their own sizes.
    m = {"shape": "bare", "svg": "svg/face/eye.svg", "trim": False, "vars": lid_vars("blue"),
         "frames": [dict(e, cell=[96 + 3 * (i % 4), 104 + 2 * (i % 3)]) for i, e in enumerate(eye_frames("blue", 10))]}
    write("props/eyes/iBlue.json", m)


def mouth_frames(count=16):
    return [{"name": None, "vars": {"st": n}} for n in range(1, count + 1)]


def mouths():
    for t in CURRENT:
        m = {"shape": "bare", "svg": "svg/face/mouth.svg", "cell": [128, 128], "trim": False, "frames": mouth_frames()}
        if t == "normal":
            m["frames"][0]["at"] = [0, 0]
        write("props/mouth/m%s.json" % cap(t), m)
    for t, (w, h) in OLDER_MOUTH_CELL.items():
        m = {"shape": "bare", "svg": "svg/face/mouth.svg", "cell": [w, h], "trim": False, "frames": mouth_frames()}
        for n, (dw, dh) in OLDER_MOUTH_ODD.get(t, {}).items():
            m["frames"][n - 1]["cell"] = [w + dw, h + dh]
        write("props/mouth/m%s.json" % cap(t), m)
    for t, k in MOUTH_OWN.items():
        fr = mouth_frames()
        for i, e in enumerate(fr):
            w, h = MOUTH_OWN_SIZE[i]
            e["cell"] = [round(w * k), round(h * k)]
        # Own-size mouths are drawn to fit their picture.
        m = {"shape": "bare", "svg": "svg/face/mouth.svg", "trim": False, "vars": {"fit": 1}, "frames": fr}
        write("props/mouth/m%s.json" % cap(t), m)


def highlights():
    for t, (side, trim) in HIGHLIGHTS.items():
        fr = [{"name": None, "vars": {"st": n}} for n in range(1, 5)]
        m = {"shape": "bare", "svg": "svg/face/glint.svg", "trim": trim, "frames": fr}
        if side:
            m["cell"] = [side, side]
        else:
            for i, e in enumerate(fr):
                e["cell"] = [60 + 2 * i, 64 + (i % 2) * 2]
        if t == "circuit":
            fr[0].update({"stored": [29, 35, 19, 25], "at": [2, 90]})
        write("props/eyes/h%s.json" % cap(t), m)


def parts():
    # The sclera and pupil pictures the eye component draws inside every open eye.
    write("eyeparts/eyeparts.json", {"shape": "atlas", "files": True, "filesdir": "props/eyes", "trim": False,
                                     "frames": [{"name": "sNormal", "svg": "svg/face/sclera.svg", "cell": [128, 128]},
                                                {"name": "pNormal", "svg": "svg/face/pupil.svg", "cell": [64, 64]}]})
    # The masks of the open states, per egg type: <type>_<state>.png.
    frames = []
    for t in CURRENT:
        side = EYE_CELL[t][0]
        for n in sorted(OPEN):
            frames.append({"name": "%s_%s" % (t, EYE_STATES[n - 1]), "cell": [side, side],
                           "vars": {"st": n, "open": 1, "dy": 6 if t == "ember" else 0}})
    write("eyeparts/eyemasks.json", {"shape": "atlas", "files": True, "filesdir": "props/eyes/masks",
                                     "svg": "svg/face/eyemask.svg", "trim": False,
                                     "vars": {"ink": "#000000", "lid": "#000000", "sky": "#000000"}, "frames": frames})


if __name__ == "__main__":
    eyes()
    mouths()
    highlights()
    parts()
