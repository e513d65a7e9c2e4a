#!/usr/bin/env python3
"""Writes the fashion game's two canned egg animations (assets/data/animations/): "expression1_fbf",
a happy sway at each completed outfit, and "dozodaderidav_win", the bounce and twirl of the win.

Run from the repository root; the outputs are committed."""
import json
import math


def eye(state):
    part = {"rotate": 0.0, "state": 0, "x": 0.0, "xScale": 1.0, "y": 0.0, "yScale": 1.0}
    return {"highlight": dict(part), "pupil": dict(part), "shape": dict(part, state=state)}


def write(name, frames, frame_time, body, mouth_state, eye_state, mouth_scale=lambda t: 1.0):
    data = {"duration": frames * frame_time, "frameCount": frames, "frameTime": frame_time, "frames": {
        "body": [], "mouth": [], "lefteye": [], "righteye": []}}
    for i in range(frames):
        t = i / (frames - 1)
        data["frames"]["body"].append(body(t))
        k = round(mouth_scale(t), 4)
        data["frames"]["mouth"].append({"rotate": 0.0, "state": mouth_state, "x": 0, "xScale": k, "y": 0, "yScale": k})
        data["frames"]["lefteye"].append(eye(eye_state))
        data["frames"]["righteye"].append(eye(eye_state))
    with open(f"assets/data/animations/{name}.json", "w") as f:
        json.dump({"data": data, "version": 1}, f, indent=1)
        f.write("\n")


def sway(t):
    # Two swings each way, easing out at the ends.
    a = math.sin(t * 4 * math.pi) * 8 * math.sin(t * math.pi)
    squash = 1 + 0.04 * math.sin(t * 8 * math.pi)
    return {"rotate": round(a, 3), "x": 0, "xScale": round(squash, 4), "y": round(-6 * math.sin(t * math.pi), 3),
            "yScale": round(2 - squash, 4)}


def win(t):
    # Three hops, the last with a full twirl.
    hop = abs(math.sin(t * 3 * math.pi))
    turn = 360 * max(0.0, (t - 2 / 3) * 3) if t > 2 / 3 else 0
    squash = 1.1 - 0.2 * hop
    return {"rotate": round(turn % 360, 3), "x": 0, "xScale": round(squash, 4), "y": round(-80 * hop, 3),
            "yScale": round(2 - squash, 4)}


write("expression1_fbf", 24, 50, sway, 10, 8, lambda t: 1 + 0.15 * math.sin(t * math.pi))
write("dozodaderidav_win", 45, 50, win, 10, 8, lambda t: 1 + 0.2 * math.sin(t * math.pi))
