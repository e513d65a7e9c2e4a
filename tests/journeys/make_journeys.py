#!/usr/bin/env python3
"""Writes the journeys of a new player (first-day.json, returning.json, and first-day-hood.json, a
way off the first day that goes on from its "nursery-again" stop) and of a returning player's
three days on the folder the first day left (returning-days.json, then returning-days-3.json
after a restart) as headless scripts:
touches, typed text and clock moves only, the way a player plays the shipped game. Circles, rubs
and drags are made here. Screenshots are named NN-what.png after the journey; the test copies the
saved game at the stops named in STOPS. Run it again after changing a journey and look at the
screenshots (HW_SHOTS=dir build/dev/test_game_journeys)."""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
MOUTH = (480, 429)   # the egg's mouth at home in the care scene
EGG = (480, 536)     # low on the egg's body
ICON = (96, 90)      # the first icon of an open shelf tab
TAB = (40, 80)       # the first tab of the closed shelf
ROOM = (200, 330)    # a spot of the room with nothing on it: two taps open the room bar
BAR = {"kitchen": (360, 300), "bathroom": (600, 300), "playroom": (360, 150)}
GROW = (800, 495)    # the growth funnel's grow (later hatch) button
CONTINUE = (844, 592)
HATCH_CONTINUE = (845, 590)
# The test copies the saved game at the screenshots that end so ("-away.png" ...).
STOPS = ("first-care", "backyard", "nursery-again", "after-title")

shot_no = {"first-day": 0, "first-day-hood": 0, "returning": 0, "returning-days": 0, "returning-days-3": 0}


def tap(x, y, wait=0):
    steps = [{"touch": [x, y], "phase": "began"}, {"touch": [x, y], "phase": "ended"}]
    return steps + ([{"wait": wait}] if wait else [])


FRAME = 34   # a frame and a bit: each move is seen by a frame of its own (no frame runs in a shorter wait)


def move(x, y):
    return [{"touch": [round(x), round(y)], "phase": "moved"}, {"wait": FRAME}]


def carry(start, to):
    """Takes what lies at `start` and carries it to `to` in twelve moves."""
    steps = [{"touch": list(start), "phase": "began"}, {"wait": FRAME}]
    for i in range(1, 13):
        steps += move(start[0] + (to[0] - start[0]) * i / 12, start[1] + (to[1] - start[1]) * i / 12)
    return steps


def circles(turns, r=150, start=5):
    out, d = [], start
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
            x = EGG[0] - width + 2 * width * k / 4 if i % 2 == 0 else EGG[0] + width - 2 * width * k / 4
            out += move(x, EGG[1] - 20)
    return out


def shot(journey, what):
    shot_no[journey] += 1
    name = "%s-%02d-%s.png" % (journey, shot_no[journey], what)
    return [{"screenshot": name}]


def room(name):
    """Two taps on the room open the bar; its button takes the egg to the room."""
    return tap(*ROOM, 100) + tap(ROOM[0] + 5, ROOM[1] + 2, 800) + tap(*BAR[name], 1500)


BUY = (250, 568)     # the item panel's coin button (one piece)


def buy_first():
    """Opens the first tab of the shelf and buys one of its first item from the item's panel."""
    return tap(*TAB, 900) + tap(*ICON, 700) + tap(*BUY, 1000)


def feed():
    """Buys a tangelo and feeds it: two circles open the mouth, the drop on it feeds."""
    return buy_first() + carry(ICON, (700, 449)) + [{"wait": 500}] + circles(2.1) + drop(*MOUTH) + [{"wait": 2500}]


def clean():
    """Buys a sock stick and rubs the egg clean with it."""
    return buy_first() + carry(ICON, (700, 516)) + [{"wait": 500}] + move(EGG[0] + 60, EGG[1] - 20) + rub(12) + \
        drop(EGG[0], EGG[1] - 20) + [{"wait": 1000}]


def poke(times=3):
    """The poke microgame: taps on the egg."""
    out = []
    for _ in range(times):
        out += [{"touch": list(EGG), "phase": "began"}, {"wait": FRAME}, {"touch": list(EGG), "phase": "ended"}, {"wait": 400}]
    return out


def tickle(seconds=4):
    """The tickle microgame: a rub over the egg's body, row by row, a move a frame."""
    out = [{"touch": [480, 500], "phase": "began"}, {"wait": 34}]
    rows, frames, row = [450, 490, 530, 490], 0, 0
    while frames < seconds * 30:
        xs = [420 + 12 * k for k in range(11)]
        for x in xs if row % 2 == 0 else reversed(xs):
            out += [{"touch": [x, rows[row % 4]], "phase": "moved"}, {"wait": 34}]
            frames += 1
        row += 1
    return out + [{"touch": [480, 420], "phase": "ended"}, {"wait": 1500}]


def lull():
    """In the playroom: the lamp off, then the device rocked until the egg sleeps."""
    out = tap(100, 380, 800)
    for i in range(6):
        out += [{"tilt": [0, 0.6 if i % 2 == 0 else -0.6, -0.8]}, {"wait": 700}]
    return out + [{"tilt": [0, 0, -1]}, {"wait": 2600}]


def away(seconds):
    """The player leaves the game for a while and comes back."""
    return [{"system": "suspend"}, {"wait": 300}, {"advance-clock": seconds}, {"system": "resume"}, {"wait": 2000}]


def first_day():
    j = "first-day"
    s = [{"wait": 1200}] + shot(j, "story")
    # The story's enter button, then the opening cinematic: the camera flies to the sleeping egg,
    # which is left alone until the finger points at it, then touched.
    s += [{"tap-key": "DOWNLOAD_ENTER"}, {"wait": 3000}] + shot(j, "cinematic") + [{"wait": 19000}]
    s += shot(j, "egg-hint") + tap(480, 190, 1500) + shot(j, "naming")
    # The name typed into the naming popup, accepted; the shop-keeper's three lines tapped through.
    s += tap(430, 198) + [{"text": "Pip"}, {"wait": 300}] + tap(480, 368, 8500) + shot(j, "speech")
    for _ in range(3):
        s += tap(480, 320, 600)
    # The house slides in; its door is left until it pulses, then tapped.
    s += [{"wait": 8500}] + shot(j, "door-pulse") + tap(480, 372, 5000) + shot(j, "nursery")
    # The nursery's first egg touched: the first care.
    s += tap(480, 460, 5000) + shot(j, "first-care")
    s += first_care(j)
    return s


def scrub_clean(passes=60):
    """Rows over the egg's body, top to bottom and back: the sponge takes the dirt of all four zones."""
    out, rows = [], [400, 420, 450, 490, 530, 570]
    for i in range(passes):
        y = rows[i % len(rows)]
        for k in range(5):
            out += move(400 + 160 * k / 4 if i % 2 == 0 else 560 - 160 * k / 4, y)
    return out


NAV = (905, 45)      # the room bar's button, top right
GET = (570, 508)     # the purchase popup's buy button
GET_STARTED = (562, 513)  # the backyard's shop-keeper bubble button
SHOP_BUY = (170, 580)  # the adoption shop's buy button
PEN_OK = (870, 585)    # the pen's adopt button
INSTA = (890, 495)   # the growth meter's insta-hatch button, beside it once its bubble is open


def first_care(j):
    """The first care's lessons, each shop-keeper line met photographed."""
    # The sticker the bathroom drops (where it landed, or where it was thrown from).
    s = tap(385, 560, 300) + tap(480, 320, 1500) + shot(j, "clean")
    # The hygiene tab, then the sponge carried out of the shelf and rubbed over the egg.
    s += tap(*TAB, 6000) + shot(j, "inventory")
    s += carry(ICON, (700, 516)) + scrub_clean() + drop(480, 500) + [{"wait": 3000}] + shot(j, "navigation")
    s += tap(*NAV, 1500) + shot(j, "room-bar")
    # The kitchen: the food tab, the apple carried to the egg, two circles open its mouth, the drop
    # on it feeds.
    s += tap(*BAR["kitchen"], 3000) + shot(j, "feed")
    s += tap(*TAB, 6000) + shot(j, "food-shelf")
    # The lesson asks three circles of every food.
    s += carry(ICON, (700, 449)) + [{"wait": 500}] + circles(3.1) + drop(*MOUTH) + [{"wait": 2500}] + shot(j, "fed")
    s += [{"wait": 4000}] + shot(j, "growth") + [{"wait": 5000}] + shot(j, "grow-hint")
    s += tap(*GROW, 3000) + shot(j, "growing") + [{"wait": 6000}] + shot(j, "grown-a-stage")
    # The growth's continue button; the shop-keeper sends the egg on to the playroom.
    s += tap(*CONTINUE, 4000) + shot(j, "to-the-playroom")
    s += tap(*NAV, 1500) + tap(*BAR["playroom"], 3000) + shot(j, "tickle")
    s += tickle(6) + shot(j, "tickled") + [{"wait": 4000}] + shot(j, "meters")
    s += [{"wait": 6000}] + shot(j, "insta-hatch-tooltip")
    s += tap(*GROW, 2500) + shot(j, "insta-hatch")
    s += tap(*INSTA, 2000) + shot(j, "insta-hatch-price")
    # The charms the lesson gave buy it: the hatch.
    s += tap(*GET, 1000) + shot(j, "insta-hatch-sure") + tap(*GET, 3000) + shot(j, "hatching") + [{"wait": 8000}] + shot(j, "hatch-2") + [{"wait": 8000}] + shot(j, "hatch-3")
    # The creature lands in the backyard; the shop-keeper's button sends the player back indoors,
    # where he asks for the next egg.
    s += tap(*HATCH_CONTINUE, 7000) + shot(j, "backyard")
    s += tap(*GET_STARTED, 5000) + shot(j, "nursery-again")
    # The next adoption: the empty basket, the shop's free egg, the pen's egg named, the care scene.
    s += tap(480, 460, 7000) + shot(j, "adoption") + tap(*SHOP_BUY, 4000) + shot(j, "pen")
    s += tap(480, 210, 3000) + tap(*PEN_OK, 4000) + shot(j, "naming-the-next")
    s += tap(430, 198) + [{"text": "Dot"}, {"wait": 300}] + tap(480, 368, 6000) + shot(j, "tutorial-over")
    return s


DOCK = (165, 215)     # the neighbourhood's dock (the floating islands, top left)
HOUSE = (480, 300)    # the neighbourhood's house


def hood_detour():
    """The first day's other way from the nursery the backyard led back to (before the next
    adoption): the back key to the neighbourhood, whose tutorial keeps the dock shut and lets the
    house be entered; the house leads back to the nursery."""
    j = "first-day-hood"
    s = [{"key": "back"}, {"wait": 6000}] + shot(j, "neighbourhood")
    s += tap(*DOCK, 3000) + shot(j, "dock-shut")
    s += tap(*HOUSE, 6000) + shot(j, "house")
    return s


def care_day(meals=7, hours=12):
    out = room("kitchen")
    for _ in range(meals):
        out += feed()
    out += room("playroom") + tickle() + lull()
    return out + away(hours * 3600)


def returning():
    j = "returning"
    # A returning player: the splash leads to the title, whose tap goes on where the first run
    # stands (the care scene in the middle of the first care, the backyard after the hatch).
    s = [{"wait": 1500}] + shot(j, "title")
    s += tap(480, 320, 5000) + shot(j, "after-title")
    return s


def drag(start, to):
    """A finger laid at `start`, moved to `to` in twelve moves and lifted."""
    return carry(start, to) + [{"touch": list(to), "phase": "ended"}, {"wait": 1500}]


def swipe(x0, y0, x1, y1):
    """A quick stroke of four moves, as the minigames read a swipe."""
    steps = [{"touch": [x0, y0], "phase": "began"}]
    for k in range(1, 5):
        steps += [{"wait": 16}, {"touch": [x0 + (x1 - x0) * k / 4, y0 + (y1 - y0) * k / 4], "phase": "moved"}]
    return steps + [{"wait": 16}, {"touch": [x1, y1], "phase": "ended"}, {"wait": 250}]


STORE = (340, 330)      # the neighbourhood's store, once the world is dragged to its right end
YARD = (165, 380)       # the neighbourhood's backyard gate
CREATURE = (480, 290)   # the first day's creature in the backyard
HOMELAND = (586, 196)   # its menu's homeland button
DOT = (480, 450)        # the front basket of the nursery
LAMP = (100, 380)       # the playroom's lamp
GAMES = (40, 190)       # the shelf's minigame tab
GAME_2048 = (347, 500)  # its cell of the merging game
FIRST_PLAY = (828, 562) # the first-play page's tick
MG_QUIT = (925, 35)     # the game's quit button
MG_REPLAY = (565, 558)  # the results' replay button
MG_DONE = (395, 557)    # the results' quit button


def merge_game(strokes):
    """The merging game played with strokes across the board, then quit to its results."""
    s = []
    for m in [(300, 300, 600, 300), (600, 300, 300, 300), (450, 200, 450, 450), (450, 450, 450, 200)] * strokes:
        s += swipe(*m)
    return s + tap(*MG_QUIT, 2500)


def returning_days():
    """A returning player's first two days after the first one, on the folder it left: the title,
    the store at the neighbourhood's right end, the backyard and its creature's homeland offer, the
    nursery; Dot rocked to sleep in the playroom and the game left in the background overnight;
    the next morning Dot woken, the merging game played, played again from its results' replay, and
    left."""
    j = "returning-days"
    s = [{"wait": 1500}] + shot(j, "title") + tap(480, 320, 5000) + shot(j, "neighbourhood")
    s += drag((800, 520), (250, 520)) + shot(j, "hood-store") + tap(*STORE, 4000) + shot(j, "store")
    s += [{"wait": 3000}] + shot(j, "store-later") + [{"key": "back"}, {"wait": 4000}] + shot(j, "store-left")
    s += drag((250, 520), (800, 520)) + tap(*YARD, 4000) + shot(j, "backyard") + [{"wait": 4000}] + shot(j, "backyard-later")
    s += tap(*CREATURE, 2500) + shot(j, "creature") + tap(*HOMELAND, 2500) + shot(j, "homeland")
    s += [{"key": "back"}, {"wait": 2000}] + shot(j, "homeland-back") + [{"key": "back"}, {"wait": 4000}] + shot(j, "hood-again")
    s += tap(480, 300, 4000) + shot(j, "nursery")
    s += tap(*DOT, 4000) + shot(j, "care") + tap(*LAMP, 800)
    for i in range(6):
        s += [{"tilt": [0, 0.6 if i % 2 == 0 else -0.6, -0.8]}, {"wait": 700}]
    s += [{"tilt": [0, 0, -1]}, {"wait": 2600}] + shot(j, "asleep")
    # Overnight in the background: 22 hours.
    s += [{"system": "suspend"}, {"wait": 300}, {"advance-clock": 22 * 3600}, {"system": "resume"}, {"wait": 3000}] + shot(j, "next-morning")
    s += tap(*LAMP, 1500) + shot(j, "awake") + tap(*GAMES, 1500) + shot(j, "minigames")
    s += tap(*GAME_2048, 2500) + shot(j, "first-play") + tap(*FIRST_PLAY, 1500) + shot(j, "board")
    s += merge_game(3) + shot(j, "results")
    # After the replay the wallet stays over the game's quit button, which a tap cannot reach:
    # the back key quits instead.
    s += tap(*MG_REPLAY, 3000) + shot(j, "replay") + merge_game(1) + shot(j, "quit-under-the-wallet")
    s += [{"key": "back"}, {"wait": 2500}] + shot(j, "results-again")
    s += tap(*MG_DONE, 3000) + shot(j, "back-in-care")
    return s


def returning_days_3():
    """The third day, the game started again two days after the nursery's first visit: the golden
    egg comes down into the empty basket; a tap on it asks for an online name first."""
    j = "returning-days-3"
    s = [{"wait": 1500}] + shot(j, "title") + tap(480, 320, 5000) + shot(j, "neighbourhood")
    s += tap(480, 300, 3000) + shot(j, "nursery") + [{"wait": 4000}] + shot(j, "golden-egg-descent")
    s += [{"wait": 5000}] + shot(j, "golden-egg") + [{"wait": 3000}] + shot(j, "golden-egg-landed")
    s += tap(*DOT, 2500) + shot(j, "golden-egg-tapped") + [{"key": "back"}, {"wait": 2000}] + shot(j, "golden-egg-left")
    return s


def write(name, steps):
    with open(os.path.join(HERE, name), "w") as f:
        f.write("[\n")
        f.write(",\n".join(" " + json.dumps(st) for st in steps))
        f.write("\n]\n")


write("first-day.json", first_day())
write("returning.json", returning())
write("first-day-hood.json", hood_detour())
write("returning-days.json", returning_days())
write("returning-days-3.json", returning_days_3())
