#!/usr/bin/env python3
"""Writes the moon-phase table assets/data/moonphases.json.

The table opens with the dates the game has always shipped (April 2015 to January 2016), kept
as they are; every later phase up to the end year is computed here: the true new moons, quarters
and full moons by the lunar-phase series of Meeus (Astronomical Algorithms, chapter 49, the
periodic terms down to 0.0001 day), as dates of Universal Time.

Before writing, the computation is checked against the kept rows: each of them must lie within a
day of the computed phase of the same kind, else nothing is written.

    tools/moonphases/moonphases.py [--end 2045] [--out assets/data/moonphases.json]
"""
import argparse
import datetime
import json
import math
import os
import sys

# The rows the game shipped first, kept exactly.
KEPT = [
    ("2015-04-03", "full"), ("2015-04-11", "last"), ("2015-04-19", "new"), ("2015-04-25", "first"),
    ("2015-05-03", "full"), ("2015-05-10", "last"), ("2015-05-17", "new"), ("2015-05-25", "first"),
    ("2015-06-02", "full"), ("2015-06-09", "last"), ("2015-06-16", "new"), ("2015-06-23", "first"),
    ("2015-07-01", "full"), ("2015-07-08", "last"), ("2015-07-15", "new"), ("2015-07-23", "first"),
    ("2015-07-31", "full"), ("2015-08-06", "last"), ("2015-08-14", "new"), ("2015-08-22", "first"),
    ("2015-08-29", "full"), ("2015-09-04", "last"), ("2015-09-12", "new"), ("2015-09-20", "first"),
    ("2015-09-27", "full"), ("2015-10-04", "last"), ("2015-10-12", "new"), ("2015-10-20", "first"),
    ("2015-10-28", "full"), ("2015-11-02", "last"), ("2015-11-10", "new"), ("2015-11-18", "first"),
    ("2015-11-25", "full"), ("2015-12-02", "last"), ("2015-12-10", "new"), ("2015-12-18", "first"),
    ("2015-12-24", "full"), ("2016-01-01", "last"), ("2016-01-09", "new"),
]

OFFSET = {"new": 0.0, "first": 0.25, "full": 0.5, "last": 0.75}


def s(deg):
    return math.sin(math.radians(deg))


def c(deg):
    return math.cos(math.radians(deg))


def phase_jde(k, kind):
    """Julian ephemeris day of the phase `kind` of lunation k (k whole for new moons)."""
    k = k + OFFSET[kind]
    t = k / 1236.85
    jde = (2451550.09766 + 29.530588861 * k + 0.00015437 * t * t - 0.000000150 * t ** 3
           + 0.00000000073 * t ** 4)
    e = 1 - 0.002516 * t - 0.0000074 * t * t
    m = 2.5534 + 29.10535670 * k - 0.0000014 * t * t - 0.00000011 * t ** 3
    mp = (201.5643 + 385.81693528 * k + 0.0107582 * t * t + 0.00001238 * t ** 3
          - 0.000000058 * t ** 4)
    f = (160.7108 + 390.67050284 * k - 0.0016118 * t * t - 0.00000227 * t ** 3
         + 0.000000011 * t ** 4)
    om = 124.7746 - 1.56375588 * k + 0.0020672 * t * t + 0.00000215 * t ** 3
    if kind in ("new", "full"):
        a = (-0.40720, 0.17241, 0.01608, 0.01039, 0.00739, -0.00514, 0.00208) if kind == "new" else \
            (-0.40614, 0.17302, 0.01614, 0.01043, 0.00734, -0.00515, 0.00209)
        corr = (a[0] * s(mp) + a[1] * e * s(m) + a[2] * s(2 * mp) + a[3] * s(2 * f)
                + a[4] * e * s(mp - m) + a[5] * e * s(mp + m) + a[6] * e * e * s(2 * m)
                - 0.00111 * s(mp - 2 * f) - 0.00057 * s(mp + 2 * f) + 0.00056 * e * s(2 * mp + m)
                - 0.00042 * s(3 * mp) + 0.00042 * e * s(m + 2 * f) + 0.00038 * e * s(m - 2 * f)
                - 0.00024 * e * s(2 * mp - m) - 0.00017 * s(om) - 0.00007 * s(mp + 2 * m)
                + 0.00004 * s(2 * mp - 2 * f) + 0.00004 * s(3 * m) + 0.00003 * s(mp + m - 2 * f)
                + 0.00003 * s(2 * mp + 2 * f) - 0.00003 * s(mp + m + 2 * f) + 0.00003 * s(mp - m + 2 * f)
                - 0.00002 * s(mp - m - 2 * f) - 0.00002 * s(3 * mp + m) + 0.00002 * s(4 * mp))
    else:
        corr = (-0.62801 * s(mp) + 0.17172 * e * s(m) - 0.01183 * e * s(mp + m) + 0.00862 * s(2 * mp)
                + 0.00804 * s(2 * f) + 0.00454 * e * s(mp - m) + 0.00204 * e * e * s(2 * m)
                - 0.00180 * s(mp - 2 * f) - 0.00070 * s(mp + 2 * f) - 0.00040 * s(3 * mp)
                - 0.00034 * e * s(2 * mp - m) + 0.00032 * e * s(m + 2 * f) + 0.00032 * e * s(m - 2 * f)
                - 0.00028 * e * e * s(mp + 2 * m) + 0.00027 * e * s(2 * mp + m) - 0.00017 * s(om)
                - 0.00005 * s(mp - m - 2 * f) + 0.00004 * s(2 * mp + 2 * f) - 0.00004 * s(mp + m + 2 * f)
                + 0.00004 * s(mp - 2 * m) + 0.00003 * s(mp + m - 2 * f) + 0.00003 * s(3 * m)
                + 0.00002 * s(2 * mp - 2 * f) + 0.00002 * s(mp - m + 2 * f) - 0.00002 * s(3 * mp + m))
        w = (0.00306 - 0.00038 * e * c(m) + 0.00026 * c(mp) - 0.00002 * c(mp - m) + 0.00002 * c(mp + m)
             + 0.00002 * c(2 * f))
        corr += w if kind == "first" else -w
    return jde + corr


def to_date(jde):
    # Terrestrial time is about a minute ahead of Universal Time in these years.
    unix = (jde - 2440587.5) * 86400 - 69
    return datetime.datetime.fromtimestamp(unix, tz=datetime.timezone.utc).date()


def computed(first, last):
    """Every phase (date, kind) from the date first to the date last, in order."""
    out = []
    k = math.floor((first.year + (first.timetuple().tm_yday - 1) / 365.25 - 2000) * 12.3685) - 1
    while True:
        for kind in ("new", "first", "full", "last"):
            d = to_date(phase_jde(k, kind))
            if d > last:
                return out
            if d >= first:
                out.append((d, kind))
        k += 1


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--end", type=int, default=2045)
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap.add_argument("--out", default=os.path.join(root, "assets", "data", "moonphases.json"))
    args = ap.parse_args()

    kept = [(datetime.date.fromisoformat(d), p) for d, p in KEPT]
    check = computed(kept[0][0] - datetime.timedelta(days=3), kept[-1][0] + datetime.timedelta(days=3))
    for d, p in kept:
        near = [abs((cd - d).days) for cd, cp in check if cp == p]
        if not near or min(near) > 1:
            sys.exit("moonphases: the computed %s moon is more than a day from the kept row %s" % (p, d))

    rows = [{"year": d.year, "month": d.month, "day": d.day, "phase": p} for d, p in kept]
    later = computed(kept[-1][0] + datetime.timedelta(days=1), datetime.date(args.end, 12, 31))
    if later and later[0][1] == kept[-1][1]:
        later = later[1:]
    rows += [{"year": d.year, "month": d.month, "day": d.day, "phase": p} for d, p in later]
    with open(args.out, "w") as f:
        f.write('{"version": 1, "data": {"phases": [\n')
        f.write(",\n".join("  " + json.dumps(r, separators=(", ", ": ")) for r in rows))
        f.write("\n]}}\n")
    print("moonphases: %d rows to %s" % (len(rows), args.out))


if __name__ == "__main__":
    main()
