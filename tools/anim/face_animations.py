#!/usr/bin/env python3
"""Writes the canned face animations (assets/data/animations/*.json) from a few curves.

Each file is {"version": 1, "data": {frameTime, duration, frameCount, frames}} with per-frame
entries for body, mouth, lefteye and righteye (shape, pupil, highlight). Run after changing a
curve; the files are committed.
"""
import json
import math
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "data", "animations")
EYE = {"happier": 8, "happy": 9, "surprised": 15, "blink_cute": 3, "neutral": 10}
MOUTH = {"happier": 10, "happy": 11, "cute": 7}


def part(state=0, x=0.0, y=0.0, sx=1.0, sy=1.0, rot=0.0):
    return {"state": state, "x": round(x, 3), "y": round(y, 3), "xScale": round(sx, 4), "yScale": round(sy, 4),
            "rotate": round(rot, 3)}


def body(x=0.0, y=0.0, sx=1.0, sy=1.0, rot=0.0):
    p = part(0, x, y, sx, sy, rot)
    del p["state"]
    return p


def eye(state, look=0.0):
    return {"shape": part(state), "pupil": part(1 if look else 0, look, 0), "highlight": part(0)}


def write(name, frames, frame_time=50):
    n = len(frames)
    data = {"frameTime": frame_time, "duration": frame_time * n, "frameCount": n,
            "frames": {k: [f[k] for f in frames] for k in ("body", "mouth", "lefteye", "righteye")}}
    with open(os.path.join(OUT, name + ".json"), "w") as fh:
        json.dump({"version": 1, "data": data}, fh, indent=1, sort_keys=True)
        fh.write("\n")


def jump(n=16, height=70, squash=0.12, eyes="happier", mouth="happier"):
    frames = []
    for i in range(n):
        t = i / (n - 1)
        up = math.sin(math.pi * t)
        # squash at take-off and landing, stretch in the air
        s = squash * math.cos(math.pi * 2 * t)
        frames.append({"body": body(0, -height * up, 1 + s, 1 - s),
                       "mouth": part(MOUTH[mouth], 0, 0, 1 + 0.2 * up, 1 + 0.2 * up),
                       "lefteye": eye(EYE[eyes]), "righteye": eye(EYE[eyes])})
    return frames


def bounce(n=20):
    frames = []
    for i in range(n):
        t = i / n
        s = 0.08 * math.sin(math.pi * 4 * t) * (1 - t)
        frames.append({"body": body(0, 0, 1 + s, 1 - s), "mouth": part(MOUTH["happy"]),
                       "lefteye": eye(EYE["happy"]), "righteye": eye(EYE["happy"])})
    return frames


def growth(n=40):
    frames = []
    for i in range(n):
        t = i / (n - 1)
        wobble = 8 * math.sin(math.pi * 6 * t) * (1 - t)
        grow = 1 + 0.1 * math.sin(math.pi * t)
        state = EYE["surprised"] if t < 0.5 else EYE["happier"]
        frames.append({"body": body(0, 0, grow, grow, wobble), "mouth": part(MOUTH["happier"]),
                       "lefteye": eye(state), "righteye": eye(state)})
    return frames


def excitement(n=24):
    frames = []
    for i in range(n):
        t = i / (n - 1)
        look = 6 * math.sin(math.pi * 2 * t)
        frames.append({"body": body(0, -10 * abs(math.sin(math.pi * 3 * t)), 1, 1, 4 * math.sin(math.pi * 3 * t)),
                       "mouth": part(MOUTH["cute"]),
                       "lefteye": eye(EYE["happy"], look), "righteye": eye(EYE["happy"], look)})
    return frames


# The opening cinematic's four: the egg wakes, blinks and looks left, jumps off its perch, and zips
# away to the house.
def wake_up(n=30):
    frames = []
    for i in range(n):
        t = i / (n - 1)
        stretch = 0.08 * math.sin(math.pi * t)
        state = EYE["blink_cute"] if t < 0.35 or 0.55 < t < 0.62 else EYE["surprised"] if t < 0.7 else EYE["happy"]
        frames.append({"body": body(0, -6 * math.sin(math.pi * t), 1 - stretch / 2, 1 + stretch, 3 * math.sin(math.pi * 4 * t) * (1 - t)),
                       "mouth": part(MOUTH["cute"] if t < 0.7 else MOUTH["happy"]),
                       "lefteye": eye(state), "righteye": eye(state)})
    return frames


def blink_look_left(n=16):
    frames = []
    for i in range(n):
        t = i / (n - 1)
        state = EYE["blink_cute"] if 0.3 < t < 0.45 else EYE["happy"]
        look = -6 * min(1.0, t * 2)
        frames.append({"body": body(0, 0, 1, 1, -2 * math.sin(math.pi * t)), "mouth": part(MOUTH["happy"]),
                       "lefteye": eye(state, look), "righteye": eye(state, look)})
    return frames


def jump_down(n=20):
    frames = []
    for i in range(n):
        t = i / (n - 1)
        up = math.sin(math.pi * min(1.0, t * 1.6)) if t < 0.625 else 0
        squash = 0.12 * math.cos(math.pi * 2 * t) if t < 0.3 else 0.05
        frames.append({"body": body(0, -60 * up + 40 * max(0.0, t - 0.625) / 0.375, 1 + squash, 1 - squash),
                       "mouth": part(MOUTH["happier"]), "lefteye": eye(EYE["surprised"]), "righteye": eye(EYE["surprised"])})
    return frames


def zip_offscreen(n=24):
    frames = []
    for i in range(n):
        t = i / (n - 1)
        lean = -20 * math.sin(math.pi * min(1.0, t * 2) / 2)
        frames.append({"body": body(0, -10 * abs(math.sin(math.pi * 4 * t)), 1 + 0.1 * t, 1 - 0.1 * t, lean),
                       "mouth": part(MOUTH["happier"]), "lefteye": eye(EYE["happier"]), "righteye": eye(EYE["happier"])})
    return frames


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write("happy_jump", jump())
    write("happy_bounce", bounce())
    write("egg_growth_fbf", growth())
    write("request_egg_excitement", excitement())
    write("wake_up_fbf", wake_up())
    write("blink_look_left_fbf", blink_look_left())
    write("jump_down_fbf", jump_down())
    write("zip_offscreen_fbf", zip_offscreen())
