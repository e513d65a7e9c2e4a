#!/usr/bin/env python3
"""Writes the care-gauge scripts (tools/scripts/care_*.json): from the title through the developer
gallery's "Gauges" page into the care scene, where the player reads a book taken from the shelf,
feeds the food the egg asks for, follows a request's bubble and grows a full stage, with
screenshots on the way and a suspend at the end so the save holds the effect."""
import json
import os

from make_microgame_scripts import MOUTH, circles, drop, finish, move, take

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "..", "assets", "data")
SHOTS = os.environ.get("HW_GAUGE_SHOTS_DIR", "")

with open(os.path.join(ASSETS, "balancing.json")) as f:
    B = json.load(f)["data"]
with open(os.path.join(ASSETS, "l10n", "en.json")) as f:
    TEXT = json.load(f)["data"]["data"]

T = B["READING_TIME_PER_WORD"]       # ms the ball takes from word to word
E = B["READING_EXTRA_END_BOUNCES"]   # bounces it rests on the last word
CORNER = (560, 440)                  # inside the page hitbox, right of the book's middle


def shot(name):
    return {"screenshot": os.path.join(SHOTS, name) if SHOTS else name}


def start(row):
    return [{"wait": 1000}, {"touch": [480, 300], "phase": "began"}, {"touch": [480, 300], "phase": "ended"},
            {"wait": 3000}, {"key": "f9"}, {"wait": 800}, {"tap-text": "Gauges >"}, {"wait": 800},
            {"tap-text": row}, {"wait": 2500}]


def tap(x, y, wait=100):
    return [{"touch": [x, y], "phase": "began"}, {"touch": [x, y], "phase": "ended"}, {"wait": wait}]


def turn(words, on_last_word, name=None):
    """Lifts the corner (the ball starts at the first page frame), waits, turns and lets go."""
    x, y = CORNER
    steps = [{"touch": [x, y], "phase": "began"}, {"wait": 50}, {"touch": [x - 30, y], "phase": "moved"}]
    # The ball rests on the last word from half a word before it until E bounces after it.
    steps.append({"wait": round((words + 0.75) * T) if on_last_word else 30})
    if name:
        steps.append(shot(name))
    steps += [{"touch": [x - 90, y], "phase": "moved"}, {"wait": 30}, {"touch": [x - 150, y], "phase": "moved"},
              {"wait": 30}, {"touch": [x - 150, y], "phase": "ended"}, {"wait": 1400}]
    return steps


# Reading: the book out of the shelf and dropped in the middle, page 1 turned at once (failed),
# the other pages turned while the ball rests on their last word.
book = "bkborelog"
pages = [TEXT["%s_%d" % (book, i)].split() for i in range(1, 15)]
reading = start("Read a book in the playroom") + take(1, (640, 330)) + move(520, 330)
reading += [shot("read_0_drag.png")] + drop(480, 330) + [{"wait": 800}, shot("read_1_open.png")]
reading += turn(len(pages[0]), False, "read_2_early.png")
for i, words in enumerate(pages[1:], start=2):
    reading += turn(len(words), True, "read_3_last_word.png" if i == 2 else None)
reading += [shot("read_4_closing.png"), {"wait": 2000}, shot("read_5_closed.png")]
finish("care_reading.json", reading)

# The asked-for tangelo fed in the kitchen: the bubble fades, the cloud flies, the funnel spins.
fulfil = start("Requested food fed in the kitchen") + [shot("fulfil_0_request.png")]
fulfil += take(1, (700, 449)) + circles(2.1) + drop(*MOUTH)
fulfil += [{"wait": 500}, shot("fulfil_1_fading.png"), {"wait": 900}, shot("fulfil_2_cloud.png"), {"wait": 2000},
           shot("fulfil_3_spinner.png"), {"wait": 4000}, shot("fulfil_4_after.png")]
finish("care_gauges_fulfil.json", fulfil)

# A food request's bubble tapped in the playroom opens the kitchen on the food tab; then a full
# stage's grow button grows the egg.
GROW = (240, 460)  # the hatch meter low at the egg's left, showing its grow arrow
requests = start("Food request in the playroom") + [shot("req_0_playroom.png")]
requests += tap(580, 290, 1500) + [shot("req_1_kitchen.png")]
requests += [{"key": "f9"}, {"wait": 800}, {"tap-text": "Gauges >"}, {"wait": 800}, {"tap-text": "Full growth stage"},
             {"wait": 3000}, shot("req_2_full_stage.png")]
requests += tap(*GROW, 1500) + [shot("req_3_growing.png"), {"wait": 8000}, shot("req_4_grown.png")]
finish("care_gauges_requests.json", requests)

# A food request runs out in the playroom; a book request's time runs out while its room is open,
# so it waits until the player leaves the playroom (the bar opened by a double tap, the kitchen).
expiry = start("Food request running out in the playroom") + [shot("exp_0_running_out.png"), {"wait": 6000},
                                                                   shot("exp_1_expired.png")]
expiry += [{"key": "f9"}, {"wait": 800}, {"tap-text": "Gauges >"}, {"wait": 800},
           {"tap-text": "Book request running out in the playroom"}, {"wait": 9000}, shot("exp_2_held_in_its_room.png")]
expiry += tap(200, 330) + tap(205, 332, 800) + tap(360, 300, 1500) + [shot("exp_3_left_the_room.png")]
finish("care_gauges_expiry.json", expiry)
