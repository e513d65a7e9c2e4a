#!/usr/bin/env python3
"""Writes the 24 shell crack masks (SVG sources and their picture manifests).

Each mask is white over the region of one shell piece, black elsewhere: the pieces are the cells
of the points nearest to each piece's pivot (the hatch scene's crack table), so the 24 masks tile
the egg without gaps. The scene puts mask i on a copy of the egg's body picture at the mask's
offset and at scale 1.5, so a mask is drawn at 1/1.5 of the body's frame, shifted by its offset.
Run by hand after changing the table; the outputs are committed.
"""
import json
import os

ORIGINS = [(148, 35), (122, -72), (98, -115), (48, -159), (-13, -165), (-68, -119), (-122, -51), (-121, 69),
           (-75, 139), (-18, 158), (50, 142), (118, 107), (48, 82), (-8, 92), (-24, 87), (-45, 65), (-49, 27),
           (-39, -29), (8, -67), (58, -74), (60, -3), (88, 24), (84, 60), (96, -41)]
OFFSETS = {3: (47, -160), 4: (2, -126), 9: (1, 117), 10: (28, 90)}
SCALE = 1.5
W, H = 400, 480  # the mask picture: wider than the body's frame at 1/1.5 and any offset
BOX = [(-400, -500), (400, -500), (400, 500), (-400, 500)]  # body frame, generous


def clip(poly, a, b, c):
    """Keeps the part of poly where a*x + b*y <= c."""
    out = []
    for i, p in enumerate(poly):
        q = poly[(i + 1) % len(poly)]
        fp, fq = a * p[0] + b * p[1] - c, a * q[0] + b * q[1] - c
        if fp <= 0:
            out.append(p)
        if (fp < 0 < fq) or (fq < 0 < fp):
            t = fp / (fp - fq)
            out.append((p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])))
    return out


def cell(i):
    poly = list(BOX)
    px, py = ORIGINS[i]
    for j, (qx, qy) in enumerate(ORIGINS):
        if j == i:
            continue
        # nearer to p than to q: (q - p) . x <= (|q|^2 - |p|^2) / 2
        poly = clip(poly, qx - px, qy - py, (qx * qx + qy * qy - px * px - py * py) / 2)
    return poly


def main():
    root = os.path.join(os.path.dirname(__file__), "..", "..", "art")
    for i in range(24):
        ox, oy = OFFSETS.get(i, (0, 0))
        pts = [((x - ox) / SCALE + W / 2, (y - oy) / SCALE + H / 2) for x, y in cell(i)]
        path = " ".join(f"{x:.1f},{y:.1f}" for x, y in pts)
        svg = (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {W} {H}" width="{W}" height="{H}">\n'
               f'  <rect width="{W}" height="{H}" fill="#000000"/>\n'
               f'  <polygon points="{path}" fill="#ffffff"/>\n</svg>\n')
        name = f"crackmask{i + 1:02d}"
        with open(os.path.join(root, "svg", "eggs", "hatch", name + ".svg"), "w") as f:
            f.write(svg)
        manifest = {"svg": f"svg/eggs/hatch/{name}.svg", "cell": [W, H], "padding": 0, "trim": False,
                    "frames": [{"at": [0, 0]}]}
        with open(os.path.join(root, "images", "eggmain", "hatch", name + ".json"), "w") as f:
            json.dump(manifest, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
