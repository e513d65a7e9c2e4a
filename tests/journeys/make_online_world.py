#!/usr/bin/env python3
"""Writes online-world.json, the journey of a player who has played the first day (first-day.json)
into the online world Nestara: touches, typed text and clock moves only. The test runs it on the
folder the first day leaves, against the test online world (tests/support/online_world), and copies
the saved game at the screenshots named in STOPS. Run it again after changing the journey and look at
every screenshot (HW_SHOTS=dir build/debug/test_game_journeys --gtest_filter='*OnlineWorld*')."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
J = "online-world"
STOPS = ("browser", "visit", "avatars-normal", "avatar-chosen")
HOME_GO = (912, 592)   # the scenes' home button, bottom right
BACK = (65, 72)        # the titled scenes' back button, top left
OK = (480, 507)        # the one-button notice's button
BUY = (570, 508)       # the purchase popups' yes button
# The avatar chooser's columns and the rows of the normal eggs' avatars after four drags.
AVATAR_X = (215, 385, 555, 725)
AVATAR_ROWS = (410, 570)
# The normal eggs' avatars in the chooser's order (their list positions), Pip's is the one hatched.
NORMAL_AVATARS = ("athletic", "cute", "dark", "nerdy", "normal", "pretty")

shots = 0


def shot(what):
    global shots
    shots += 1
    return [{"screenshot": "%s-%02d-%s.png" % (J, shots, what)}]


def wait(ms):
    return [{"wait": ms}]


def tap(x, y, after=0):
    steps = [{"touch": [x, y], "phase": "began"}, {"touch": [x, y], "phase": "ended"}]
    return steps + (wait(after) if after else [])


def press(x, y, after):
    """A finger's tap, held for a few frames (the mailbox's rows and buttons act on the end)."""
    return [{"touch": [x, y], "phase": "began"}, {"wait": 80}, {"touch": [x, y], "phase": "ended"}, {"wait": after}]


def swipe(start, end, after):
    """A quick swipe in twelve moves (the neighbourhood's street)."""
    steps = [{"touch": list(start), "phase": "began"}, {"wait": 17}]
    for i in range(1, 13):
        steps += [{"touch": [round(start[0] + (end[0] - start[0]) * i / 12), round(start[1] + (end[1] - start[1]) * i / 12)],
                   "phase": "moved"}, {"wait": 17}]
    return steps + [{"touch": list(end), "phase": "ended"}] + wait(after)


def drag(start, end, moves, hold, after):
    """A slow drag, a move a frame, held `hold` ms at its end before the finger lifts."""
    steps = [{"touch": list(start), "phase": "began"}]
    for i in range(1, moves + 1):
        steps += [{"wait": 30}, {"touch": [round(start[0] + (end[0] - start[0]) * i / moves),
                                           round(start[1] + (end[1] - start[1]) * i / moves)], "phase": "moved"}]
    return steps + [{"wait": hold}, {"touch": list(end), "phase": "ended"}] + wait(after)


def street_to_the_gate():
    return swipe((900, 600), (100, 600), 1500)


def online_world():
    s = wait(1500) + shot("title")
    # The title goes to the neighbourhood (the tutorial is done); the street to the online gate.
    s += tap(480, 320, 6000) + shot("home-first")
    s += street_to_the_gate() + shot("gate")
    # The gate: the sign-up of a player without an online name.
    s += tap(653, 313, 4000) + shot("signup")
    s += tap(600, 160, 300) + [{"text": "Wrenfield"}] + wait(200)
    s += tap(600, 280, 300) + [{"text": "parent@hatchwell.example"}] + wait(200) + [{"key": "enter"}] + wait(400)
    # The age box stands after the birthday's words, wherever they end: ticked by a tap on its words.
    s += [{"tap-key": "NESTARA_REG_13"}] + wait(400) + shot("signup-filled")
    # Sent: the train to the hub, then the house browser.
    s += tap(580, 563, 900) + shot("train") + wait(6000) + shot("browser")
    # Random players; the first added as a friend; its island visited for a ticket (the tear).
    s += tap(254, 588, 800) + shot("random")
    s += tap(648, 488, 600) + shot("friend-added")
    s += tap(480, 330, 700) + shot("tear") + wait(7000) + shot("visit")
    # Home from the visit, and back through the gate: the browser, then the hub.
    s += street_to_the_gate() + tap(653, 313, 5000) + shot("browser-again")
    s += tap(*HOME_GO, 5000) + shot("hub-again")
    # The hub's island dragged to the rainbow lake; its gift taken.
    s += drag((860, 300), (160, 300), 10, 300, 6000) + shot("lake-hub")
    s += tap(618, 512, 5500) + shot("lake-gift")
    s += tap(480, 320, 3500) + shot("lake-taken")
    # The profile plaque from the hub's avatar box, the avatar chooser from the plaque's avatar.
    s += tap(*HOME_GO, 3000) + tap(166, 71, 3000) + shot("profile")
    s += tap(370, 80, 3000) + shot("avatars")
    # Down to the normal eggs' avatars.
    for _ in range(3):
        s += drag((480, 560), (480, 160), 8, 300, 400)
    s += drag((480, 400), (480, 200), 8, 300, 400) + wait(500) + shot("avatars-normal")
    # A locked avatar explains itself and chooses nothing; Pip's (the first day, from its fixed start
    # time, hatches a cute normal egg) is the player's to choose. The trees let the test see both.
    s += tap(AVATAR_X[0], AVATAR_ROWS[0], 900) + shot("avatar-locked") + [{"dump-tree": J + "-avatar-locked.json"}]
    s += tap(*OK, 700)
    at = NORMAL_AVATARS.index("cute")
    s += tap(AVATAR_X[at % 4], AVATAR_ROWS[at // 4], 900) + shot("avatar-chosen") + [{"dump-tree": J + "-avatar-chosen.json"}]
    s += tap(*BACK, 3000) + shot("profile-after")
    s += tap(*BACK, 3000) + shot("lake-back-at-hub")
    s += tap(*HOME_GO, 5000) + shot("home")
    # The street the other way, to the mailbox; the online world's invitation, accepted.
    s += swipe((300, 600), (700, 600), 1500) + shot("mailbox-post")
    s += press(329, 330, 4000) + shot("mailbox")
    s += press(600, 150, 2000) + shot("invitation")
    # The accept button, under the egg's picture, tapped by its name in every language
    # (a tap held 50 ms; the 30 more keep the later screens at the times of a press).
    s += [{"tap-name": "acceptButton"}] + wait(8030) + shot("accepted")
    # The basket: the only one holds Dot, so one is rented for the shared egg.
    s += press(*BUY, 3000) + shot("basket-offer")
    s += press(*BUY, 800) + shot("basket-choice")
    s += press(*BUY, 8000) + shot("nursery")
    # A player without charms after the first adoption meets the shop-keeper's hint about videos
    # (the controls locked a moment, ten seconds of talk), waited out; then a tap on the rented
    # basket's shared egg (a cut-out while its creator holds it) opens its report card ("Take egg").
    s += wait(8000) + shot("hint-gone")
    s += press(220, 470, 3000) + shot("shared-egg")
    return s


with open(os.path.join(HERE, J + ".json"), "w") as f:
    json.dump(online_world(), f, indent=0)
    f.write("\n")
