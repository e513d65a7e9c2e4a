#!/usr/bin/env python3
"""Writes the pattern game's canned egg animation "eggjam_wrong_tap" (assets/data/animations/): the
egg starts at a wrong tap (a hop back, wide eyes, an open mouth), shakes its head and sinks into a
sad look. "happy_jump", the level-complete hop, came with the face animation addon.

The state numbers are 1-based places in the eye and mouth state lists of data/eggs/eggmoods.cpp.
Run from the repository root; the output is committed."""
import json
import math

EYE_SURPRISED, EYE_SAD = 15, 11
MOUTH_SURPRISED, MOUTH_SAD = 17, 13
FRAMES, FRAME_MS = 24, 50


def part(state=None, **moved):
    p = {"rotate": 0.0, "x": 0.0, "xScale": 1.0, "y": 0.0, "yScale": 1.0}
    p.update({k: round(v, 4) for k, v in moved.items()})
    if state is not None:
        p["state"] = state
    return p


def frame(i):
    t = i / (FRAMES - 1)
    startled = t < 0.4
    # A hop back over the first third, then a head shake that dies away.
    hop = math.sin(min(t / 0.33, 1) * math.pi) if t < 0.33 else 0.0
    shake = 9 * math.sin((t - 0.33) * 6 * math.pi) * (1 - t) if t >= 0.33 else 0.0
    squash = 1 + 0.08 * hop
    body = part(rotate=shake, y=-30 * hop, xScale=2 - squash, yScale=squash)
    eye_state = EYE_SURPRISED if startled else EYE_SAD
    eye = {"highlight": part(0), "pupil": part(0), "shape": part(eye_state, yScale=1.15 if startled else 1)}
    mouth = part(MOUTH_SURPRISED if startled else MOUTH_SAD, x=0, y=0)
    return body, mouth, eye


def main():
    frames = {"body": [], "mouth": [], "lefteye": [], "righteye": []}
    for i in range(FRAMES):
        body, mouth, eye = frame(i)
        frames["body"].append(body)
        frames["mouth"].append(mouth)
        frames["lefteye"].append(eye)
        frames["righteye"].append(json.loads(json.dumps(eye)))
    data = {"duration": FRAMES * FRAME_MS, "frameCount": FRAMES, "frameTime": FRAME_MS, "frames": frames}
    with open("assets/data/animations/eggjam_wrong_tap.json", "w") as f:
        json.dump({"data": data, "version": 1}, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
