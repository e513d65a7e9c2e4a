#!/usr/bin/env python3
"""Writes the minigame journeys (rorarizariz.json, dovovazadev.json, eggbalance.json,
dozodaderidav.json, rirevide.json, sleepmg.json, vuvirezu.json) beside this file.

Both start on a returning player's save with a rested egg (tests/game/minigames/mg_save.h): the
title, the neighbourhood's house, the nursery's basket, the care scene; the shelf's minigame tab,
the game, its first-play page closed; then play and quit. Run it after changing a journey and look
at every screenshot.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def tap(x, y, hold=50):
    return [{"touch": [x, y], "phase": "began"}, {"wait": hold}, {"touch": [x, y], "phase": "ended"}]


def swipe(x0, y0, x1, y1):
    steps = [{"touch": [x0, y0], "phase": "began"}]
    for k in range(1, 5):
        steps += [{"wait": 16}, {"touch": [x0 + (x1 - x0) * k / 4, y0 + (y1 - y0) * k / 4], "phase": "moved"}]
    return steps + [{"wait": 16}, {"touch": [x1, y1], "phase": "ended"}]


def to_care_scene(settle=1000):
    # The title, the house, the basket (as the care rooms' script goes). A development run (the
    # seeded games) takes longer before its title takes a tap. The house is tapped as a finger does,
    # held a few frames.
    return ([{"wait": settle}] + tap(480, 300, 0) + [{"wait": 4000}] + tap(480, 330, 50) + [{"wait": 1950}]
            + tap(480, 450, 0) + [{"wait": 2500}])


def open_game(cell):
    # The shelf's minigame tab (the trophy), the game's cell, then the first-play page's tick.
    return tap(40, 190) + [{"wait": 1500}] + tap(*cell) + [{"wait": 2500}] + tap(828, 562) + [{"wait": 1500}]


# The code-breaking game, easy: three slots along the strip, the wheel opens above the slot.
SLOTS = [(137, 557), (413, 557), (689, 557)]
SUBMIT = (885, 510)
# The results popup's quit button.
QUIT = (395, 557)


def wheel_object(slot, obj):
    # Wheel centre: above the slot, kept inside the content's left edge; small wheel positions.
    small = [(122, -6), (52, 94), (-52, 94), (-122, -6), (-62, -126), (62, -126)]
    cx = max(SLOTS[slot][0], 170)
    return (cx + small[obj - 1][0], 221 + small[obj - 1][1])


def rorarizariz():
    s = to_care_scene(3000) + open_game((347, 325))
    s += [{"screenshot": "rz-difficulty.png"}]
    s += tap(335, 310) + [{"wait": 6500}]
    # Eight guesses, so the game ends whatever code it draws. The test runs this journey in the
    # development environment with HW_MG_CODE_SEED=1, which fixes the code at 3 6 4 whatever else
    # drew before: seven guesses that miss it, then the code, a win on the last attempt (its payout
    # reaches the first tier).
    guesses = [(1, 2, 3), (4, 5, 6), (2, 3, 4), (3, 4, 2), (5, 6, 4), (2, 4, 6), (1, 3, 5), (3, 6, 4)]
    for n, g in enumerate(guesses):
        for slot, obj in enumerate(g):
            s += tap(*SLOTS[slot]) + [{"wait": 300}]
            if n == 0 and slot == 0:
                s += [{"screenshot": "rz-wheel-open.png"}]
            s += tap(*wheel_object(slot, obj)) + [{"wait": 300}]
        s += tap(*SUBMIT) + [{"wait": 2500}]
        if n == 0:
            s += [{"screenshot": "rz-marked-row.png"}]
        s += [{"dump-tree": "rz-after-%d.json" % (n + 1)}]
    s += [{"wait": 1600}, {"screenshot": "rz-results.png"}, {"dump-tree": "rz-results.json"}]
    s += [{"wait": 3000}] + tap(*QUIT) + [{"wait": 3000}, {"screenshot": "rz-back.png"}, {"system": "exit"}]
    return s


def dovovazadev():
    s = to_care_scene() + open_game((347, 500))
    s += [{"screenshot": "dv-board.png"}]
    moves = [(300, 300, 600, 300), (600, 300, 300, 300), (450, 200, 450, 450), (450, 450, 450, 200)] * 10
    for m in moves:
        s += swipe(*m) + [{"wait": 250}]
    s += [{"wait": 500}, {"screenshot": "dv-merged.png"}, {"dump-tree": "dv-merged.json"}]
    s += tap(925, 35) + [{"wait": 2500}, {"screenshot": "dv-results.png"}, {"dump-tree": "dv-results.json"}]
    s += [{"wait": 1000}] + tap(*QUIT) + [{"wait": 3000}, {"screenshot": "dv-back.png"}, {"system": "exit"}]
    return s


# The side tilt of each second of the egg-balance run (y of the runner's tilt, in g). The run
# repeats for a fixed start time (the world reseeds the game's generator from the wall clock), so
# these were found once by trying each value a second at a time and keeping the one that left the
# egg most upright; a change to the game's draws can end the run earlier (a fall), which the test
# allows. Below 0.053 (3 degrees) the egg gets no correction.
EB_SIDE = [0, 0.06, 0, 0, 0, 0.06, 0, 0, 0.06, 0, 0, -0.06, 0, -0.06, 0, -0.06, 0, 0, -0.06, 0, -0.06, -0.06,
           -0.06, -0.06, 0, 0.07, 0.06, -0.09, -0.09, -0.09]


def eggbalance():
    # Easy. The runner's tilt is the accelerometer's gravity (x, y, z in g): x of 1 holds the phone
    # upright in landscape, z of -3 tips it forward to the greatest pace, a positive y leans the egg
    # to the right (a negative y corrects a lean to the right).
    s = to_care_scene() + open_game((130, 325))
    s += [{"screenshot": "eb-difficulty.png"}]
    s += tap(335, 395) + [{"wait": 1500}]
    s += [{"tilt": [1, 0, -1]}, {"wait": 2500}, {"screenshot": "eb-countdown.png"}, {"wait": 2500}]
    for k, y in enumerate(EB_SIDE):
        s += [{"tilt": [1, y, -3]}, {"wait": 1000}]
        if k == 8:
            s += [{"screenshot": "eb-road.png"}]
        if k == 24:
            s += [{"screenshot": "eb-stands.png"}]
    s += [{"tilt": [1, 0, -1]}, {"wait": 5000}, {"screenshot": "eb-results.png"}, {"dump-tree": "eb-results.json"}]
    s += [{"wait": 1000}] + tap(*QUIT) + [{"wait": 3000}, {"screenshot": "eb-back.png"}, {"system": "exit"}]
    return s


# The fashion game, first played: its how-to page closed, its tutorial, then the real game until
# the clock runs out. The
# test runs it in the development environment with HW_MG_FASHION_SEED=1, which fixes the game's
# draws, so the bubbles stand where the taps below expect them. Times are from the tap on the
# how-to page's tick, in whole 100 ms (three frames), so no wait ends between frames and the game sees the
# same frames as the run the taps were taken from. Taps: the first two info bubbles, the second
# again under the hint finger, the tutorial outfit's three items, the third info bubble; then
# found items, one wrong item, three outfits, one clock bubble, and no more taps until the end.
FASHION = [
    (1500, "tap", 712, 197),
    (2600, "tap", 630, 320),
    (8600, "shot", "fz-hint.png"),
    (8700, "tap", 630, 320),
    (9000, "tap", 90, 286),
    (9300, "tap", 90, 363),
    (9800, "tap", 90, 544),
    (12500, "tap", 246, 192),
    (17800, "shot", "fz-curtain.png"),
    (18900, "tap", 245, 551),
    (19100, "shot", "fz-found.png"),
    (19200, "tap", 400, 488),
    (19600, "shot", "fz-sign.png"),
    (19700, "tap", 400, 142),
    (20900, "shot", "fz-level.png"),
    (24200, "tap", 400, 101),
    (24500, "tap", 90, 475),
    (24800, "tap", 400, 96),
    (28600, "tap", 245, 557),
    (29200, "tap", 90, 547),
    (30000, "tap", 245, 555),
    (31900, "tap", 245, 541),
    (44900, "tap", 245, 549),
    (59800, "shot", "fz-results.png"),
    (59800, "dump", "fz-results.json"),
    (60800, "tap", 395, 557),
    (63800, "shot", "fz-back.png"),
]


def dozodaderidav():
    # As open_game, with the times below counted from the how-to page's tick.
    s = to_care_scene(3000) + tap(40, 190) + [{"wait": 1500}] + tap(112, 500) + [{"wait": 2500}] + tap(828, 562)
    t = 0
    for step in FASHION:
        if step[0] > t:
            s.append({"wait": step[0] - t})
            t = step[0]
        if step[1] == "tap":
            s += tap(step[2], step[3], 100)
            t += 100
        elif step[1] == "shot":
            s.append({"screenshot": step[2]})
        else:
            s.append({"dump-tree": step[2]})
    return s + [{"system": "exit"}]


class PatternDraws:
    """The pattern game's own generator as the game seeds it (HW_MG_PATTERN_SEED): the game's linear
    congruential steps (src/game/util/random.h) on a whole state."""

    def __init__(self, seed):
        self.s = seed

    def unit(self):
        product = int(float(self.s * 1103515245))  # rounded as the double product is
        self.s = ((product & 0x7fffffff) + 12345) & 0x7fffffff
        x = self.s >> 16
        return (0 if x == 32767 else x) / 32767

    def draw(self, a, b):
        return int(self.unit() * (b - a + 1)) + a


# The pattern game's tuning at level 1 (rate 0.65) and its screen: a tap point inside each zone that
# no zone drawn above it covers (up, left, center, right), taken from a tree dump of the game.
PE_RATE = 0.65
PE_H, PE_G, PE_F, PE_START = 700 * PE_RATE, 300 * PE_RATE, 400 * PE_RATE, 800
PE_ZONES = {1: (480, 150), 2: (250, 420), 3: (480, 560), 4: (710, 420)}


def rirevide():
    # Level 1 with the seed 1: rounds 1 and 2 tapped back, round 3's first step tapped, then a suspend;
    # the resume's countdown plays round 3 again from its start (its point taken back), it is tapped
    # back, and round 4 gets a wrong first tap. Rounds 3 and later draw a unit for the anomaly first
    # (level 1's chance is 0), each completed round draws the egg's mood.
    rng = PatternDraws(1)
    pattern = []
    s = to_care_scene(3000) + open_game((347, 150))

    def playback(n):
        return PE_START + (n - 1) * (PE_H + PE_G) + PE_H

    def grow(round_):
        if round_ > 2:
            rng.unit()
        while len(pattern) < round_:
            pattern.append(rng.draw(1, 4))

    def tap_zone(z):
        return tap(*PE_ZONES[z]) + [{"wait": 350}]

    # The first round follows the level card (400 in, 900 held, 400 out) after the page closed.
    grow(1)
    s += [{"wait": 2000 + round(playback(1)) + 600}, {"dump-tree": "pe-first.json"}]
    s += tap_zone(pattern[0])
    rng.draw(1, 3)
    grow(2)
    s += [{"wait": round(2 * PE_F + playback(2)) + 600}]
    # The first tap's pop and blobs, a tenth of a second in.
    s += tap(*PE_ZONES[pattern[0]]) + [{"wait": 100}, {"screenshot": "pe-tap.png"}, {"wait": 250}]
    s += tap_zone(pattern[1])
    rng.draw(1, 3)
    grow(3)
    s += [{"wait": round(PE_START + 2 * PE_F + 200)}, {"wait": 500}, {"screenshot": "pe-lit-floor.png"}]
    s += [{"wait": round(playback(3) - PE_START - 500) + 400}]
    s += tap_zone(pattern[0])
    s += [{"system": "suspend"}, {"wait": 500}, {"system": "resume"}, {"wait": 2500}, {"screenshot": "pe-countdown.png"}]
    grow(3)  # set up again: the anomaly's draw, the pattern kept
    s += [{"wait": 1000 + 3745 - 2500 + round(playback(3)) + 600}]
    for z in pattern[:3]:
        s += tap_zone(z)
    rng.draw(1, 3)
    grow(4)
    s += [{"wait": round(2 * PE_F + playback(4)) + 600}]
    wrong = pattern[0] % 4 + 1
    s += tap_zone(wrong)
    s += [{"wait": 1500 + 2500}, {"screenshot": "pe-results.png"}, {"dump-tree": "pe-results.json"}]
    s += [{"wait": 1000}] + tap(*QUIT) + [{"wait": 3000}, {"screenshot": "pe-back.png"}, {"system": "exit"}]
    return s


def sleep_swipe(y, x0=150, x1=810):
    # One quick stroke across the screen: four moves of about 165 points.
    return swipe(x0, y, x1, y)


def sleepmg():
    # A tired egg (the save's energy is set by the test) in the playroom: the lamp off, rocked to
    # sleep by tilts, the dream button, the game's first play (its tutorial bundle cut by strokes
    # across its way up, the explanation popup closed), the countdown, strokes across the ropes,
    # then the quit button.
    s = to_care_scene() + [{"screenshot": "sm-room.png"}]
    s += tap(100, 380) + [{"wait": 800}]
    for k in range(6):
        s += [{"tilt": [0, 0.6 if k % 2 == 0 else -0.6, -0.8]}, {"wait": 700}]
    s += [{"tilt": [0, 0, -1]}, {"wait": 2600}, {"screenshot": "sm-asleep.png"}]
    s += tap(590, 379) + [{"wait": 3000}, {"screenshot": "sm-tutorial.png"}, {"wait": 3600}]
    # Strokes under the rising sheep, across its rope.
    for k in range(SLEEP_TUTORIAL_STROKES):
        s += sleep_swipe(570) + [{"wait": 200}]
        if SLEEP_ALL_SHOTS:
            s += [{"screenshot": "sm-t%d.png" % k}]
    s += [{"wait": 1500}, {"screenshot": "sm-popup.png"}]
    # The popup's tick, the countdown, then strokes at four heights in turn.
    s += tap(755, 507) + [{"wait": 1000 + 3745 + 500}, {"screenshot": "sm-play.png"}, {"dump-tree": "sm-play.json"}]
    for k in range(SLEEP_PLAY_STROKES):
        s += sleep_swipe([560, 470, 380, 290][k % 4], 60, 700)
        # The combo text shows as the stroke ends: the test looks for it after any stroke, since
        # which bundles come when hangs on draws the rest of the game shares.
        s += [{"dump-tree": "sm-stroke-%d.json" % (k + 1)}, {"wait": 250}]
        if k == SLEEP_COMBO_AT:
            s += [{"screenshot": "sm-combo.png"}, {"dump-tree": "sm-combo.json"}]
        elif SLEEP_ALL_SHOTS:
            s += [{"screenshot": "sm-p%d.png" % k}, {"dump-tree": "sm-p%d.json" % k}]
    # The quit button, the dream dissolving, the playroom behind the blocker.
    s += tap(926, 30) + [{"wait": 1300}, {"screenshot": "sm-result.png"}, {"wait": 1000}, {"screenshot": "sm-back.png"}]
    return s + [{"system": "exit"}]


SLEEP_TUTORIAL_STROKES = 20
# The test's tuning leaves the bombs out, so no stroke ends the game early.
SLEEP_PLAY_STROKES = 110
# The stroke after which the picture is taken.
SLEEP_COMBO_AT = 100
SLEEP_ALL_SHOTS = os.environ.get("SLEEP_ALL_SHOTS") == "1"

# The space flyer. The run's draws come from the game's own generator seeded from the clock, so
# with the fixed start time its waves repeat; swipes and the ship's sparkles draw from the shared
# one. Steps of 100 ms from the intro; a swipe (80 ms) at each step below moves a lane down (+1)
# or up (-1). Taken from a run's display trees: the lanes dodge every cloud, asteroid and coin of
# the first dimension and the second's first seconds (a pickup would change the later waves),
# the ship waits in lane 2 where the break's star comes back (full star power into the second
# dimension), then swipes into an asteroid's lane once the power is over.
VZ_SWIPES = {51: 1, 82: 1, 106: -1, 129: -1, 189: 1, 198: -1, 264: 1}
VZ_STAR_SHOT, VZ_RESULTS, VZ_END = 236, 320, 330


def vuvirezu():
    s = to_care_scene() + open_game((112, 140))
    s += [{"screenshot": "vz-intro.png"}]
    for step in range(VZ_END):
        if step in VZ_SWIPES:
            y1 = 320 + 120 * VZ_SWIPES[step]
            s += swipe(600, 320, 600, y1) + [{"wait": 20}]
        else:
            s += [{"wait": 100}]
        if step == VZ_STAR_SHOT:
            s += [{"screenshot": "vz-star.png"}]
        if step == VZ_RESULTS:
            s += [{"screenshot": "vz-results.png"}, {"dump-tree": "vz-results.json"}]
    s += tap(*QUIT) + [{"wait": 3000}, {"screenshot": "vz-back.png"}, {"system": "exit"}]
    return s


for name, steps in (("vuvirezu", vuvirezu()), ("rorarizariz", rorarizariz()), ("dovovazadev", dovovazadev()), ("eggbalance", eggbalance()),
                    ("dozodaderidav", dozodaderidav()), ("rirevide", rirevide()), ("sleepmg", sleepmg())):
    with open(os.path.join(HERE, name + ".json"), "w") as f:
        json.dump(steps, f, indent=0)
        f.write("\n")
