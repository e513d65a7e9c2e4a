#!/usr/bin/env python3
"""Writes the microgame scripts (tools/scripts/mg_*.json): from the title through the developer
gallery's "Microgames" page into a care microgame, played by touches (circles and rubs made
here), with screenshots at its peak, then a suspend so the save holds the effect."""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
MOUTH = (480, 429)   # the egg's mouth at home
EGG = (480, 536)     # low on the egg's body
ICON = (96, 90)      # the first icon of an open tab
TAB = {1: (10, 80), 2: (10, 190)}


def start(row):
    return [{"wait": 1000}, {"touch": [480, 300], "phase": "began"}, {"touch": [480, 300], "phase": "ended"},
            {"wait": 3000}, {"key": "f9"}, {"wait": 800}, {"tap-text": "Microgames >"}, {"wait": 800},
            {"tap-text": row}, {"wait": 2500}]


def move(x, y):
    return [{"touch": [round(x), round(y)], "phase": "moved"}, {"wait": 17}]


def take(tab, to):
    """Opens a tab and carries its first icon out past the shelf's close line to `to`."""
    steps = [{"touch": list(TAB[tab]), "phase": "began"}, {"touch": list(TAB[tab]), "phase": "ended"}, {"wait": 900},
             {"touch": list(ICON), "phase": "began"}, {"wait": 17}]
    for i in range(1, 13):
        steps += move(ICON[0] + (to[0] - ICON[0]) * i / 12, ICON[1] + (to[1] - ICON[1]) * i / 12)
    return steps


def circles(turns, r=150, start=5):
    out = []
    d = start
    while d <= start + 360 * turns:
        t = math.radians(d - 180)
        out += move(MOUTH[0] + r * math.cos(t), MOUTH[1] + r * math.sin(t))
        d += 10
    return out


def drop(x, y):
    return move(x, y) + [{"touch": [round(x), round(y)], "phase": "ended"}, {"wait": 400}]


def rub(times, width=70):
    out = []
    for i in range(times):
        for k in range(5):
            out += move(EGG[0] - width + 2 * width * k / 4 if i % 2 == 0 else EGG[0] + width - 2 * width * k / 4, EGG[1] - 20)
    return out


def finish(name, steps):
    steps += [{"system": "suspend"}, {"wait": 500}]
    with open(os.path.join(HERE, name), "w") as f:
        json.dump(steps, f, indent=1)
        f.write("\n")


def main():
    feeding = start("Feeding")
    feeding += take(1, (700, 449)) + circles(2.1) + [{"screenshot": "mg_feeding_open.png"}]
    feeding += drop(*MOUTH) + [{"wait": 300}, {"screenshot": "mg_feeding_eat.png"}, {"wait": 5500}]
    feeding += take(1, (700, 536)) + drop(*EGG) + [{"screenshot": "mg_feeding_splat.png"}, {"wait": 2500}]
    feeding += take(1, (700, 449)) + circles(4.1) + [{"wait": 100}, {"screenshot": "mg_feeding_dizzy.png"}] + drop(900, 100)
    finish("mg_feeding.json", feeding)

    cleaning = start("Cleaning") + take(1, (700, 516)) + move(EGG[0] + 60, EGG[1] - 20)
    cleaning += rub(12) + [{"screenshot": "mg_cleaning.png"}] + drop(EGG[0], EGG[1] - 20)
    finish("mg_cleaning.json", cleaning)

    medicine = start("Medicine") + take(2, (700, 506)) + move(560, 506) + [{"screenshot": "mg_medicine_drag.png"}]
    medicine += drop(480, 506) + [{"wait": 200}, {"screenshot": "mg_medicine.png"}]
    finish("mg_medicine.json", medicine)

    poke = start("Poke")
    for i in range(3):
        poke += [{"touch": list(EGG), "phase": "began"}, {"wait": 17}, {"touch": list(EGG), "phase": "ended"}, {"wait": 400}]
    poke += [{"screenshot": "mg_poke.png"}]
    finish("mg_poke.json", poke)


if __name__ == "__main__":
    main()
