#!/usr/bin/env python3
"""Writes the scripts of the gallery page "Microgames 2" (tools/scripts/mg_tickle.json,
mg_combos.json): from the title into the care scene's playroom, tickling the egg to laughter by a
generated rub and swiping a combo, with screenshots at the peak, then a suspend so the save holds
the effect."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
EGG = (480, 500)  # the egg's middle in the playroom


def start(row):
    return [{"wait": 1000}, {"touch": [480, 300], "phase": "began"}, {"touch": [480, 300], "phase": "ended"},
            {"wait": 3000}, {"key": "f9"}, {"wait": 800}, {"tap-text": "Microgames 2 >"}, {"wait": 800},
            {"tap-text": row}, {"wait": 2500}]


FRAME = 34  # one frame of the game's 30 a second: a move per frame


def move(x, y):
    return [{"touch": [round(x), round(y)], "phase": "moved"}, {"wait": FRAME}]


def rub(seconds):
    """Zigzags over the whole body, row by row, for about `seconds`."""
    out, frames, row = [], 0, 0
    rows = [450, 490, 530, 490]
    while frames < seconds * 30:
        y = rows[row % len(rows)]
        xs = [420 + 12 * k for k in range(11)]
        for x in xs if row % 2 == 0 else reversed(xs):
            out += move(x, y)
            frames += 1
        row += 1
    return out


def swipe(a, b, n=8):
    out = [{"touch": list(a), "phase": "began"}, {"wait": FRAME}]
    for i in range(1, n + 1):
        out += move(a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n)
    return out + [{"touch": list(b), "phase": "ended"}, {"wait": FRAME}]


def finish(name, steps, end="suspend"):
    steps = steps + [{"system": end}, {"wait": 500}]
    with open(os.path.join(HERE, name), "w") as f:
        json.dump(steps, f, indent=1)
        f.write("\n")


tickle = start("Tickle") + [{"touch": list(EGG), "phase": "began"}, {"wait": FRAME}]
tickle += rub(3) + [{"screenshot": "mg_tickle_1.png"}]
for i in range(2, 9):
    tickle += rub(1) + [{"screenshot": "mg_tickle_%d.png" % i}]
# The same laughs left by quitting the game at once, with the last coins still in the air.
finish("mg_tickle_exit.json", tickle, "exit")
tickle += [{"touch": [480, 420], "phase": "ended"}, {"wait": 3000}, {"screenshot": "mg_tickle_after.png"}]
finish("mg_tickle.json", tickle)

combos = start("Combos") + swipe(EGG, (EGG[0], 120)) + [{"wait": 600}, {"screenshot": "mg_combos_jump.png"}]
combos += [{"wait": 1800}, {"screenshot": "mg_combos_window.png"}]
combos += swipe((EGG[0], EGG[1] + 20), (EGG[0] + 220, EGG[1] + 20)) + [{"wait": 1100}, {"screenshot": "mg_combos_chain.png"}]
combos += [{"wait": 1700}, {"screenshot": "mg_combos_ended.png"}, {"wait": 1800}]
finish("mg_combos.json", combos)

sick = start("Sick egg") + [{"wait": 3400}]
for i in range(1, 9):
    sick += [{"wait": 600}, {"screenshot": "mg_sick_%d.png" % i}]
finish("mg_sick.json", sick)
pox = start("Polkapox") + [{"wait": 1000}, {"screenshot": "mg_sick_polkapox.png"}]
finish("mg_polkapox.json", pox)
