#!/usr/bin/env python3
"""Writes labelled stand-in pictures for the popups and dialogs until the art tool draws them.

The popup layout measures its pictures, so a stand-in must have the size the real picture will
have: each entry of SIZES is a path under assets/ with its width and height in points. A stand-in
is a flat panel in a colour of its kind, a dark frame, and its file name in block letters, so a
screenshot never passes it off as art.

    python3 tools/art/make_standins.py [assets folder]
"""
import os
import struct
import sys
import zlib

# path: (width, height, kind)
SIZES = {
    "art/global_assets/popup/popup_landscape_large.png": (760, 500, "face"),
    "art/global_assets/popup/popup_landscape_medium.png": (620, 420, "face"),
    "art/global_assets/popup/popup_landscape_small.png": (760, 180, "face"),
    "art/global_assets/popup/popup_portrait.png": (460, 600, "face"),
    "art/menus/bgmsg.png": (760, 300, "face"),
    "art/npc/bx_talk_extra_long.png": (720, 200, "face"),
    "art/global_assets/popup/bx_banner.png": (520, 90, "ribbon"),
    "art/global_assets/buttons/btn_ok.png": (150, 80, "button"),
    "art/global_assets/buttons/btn_no.png": (150, 80, "button"),
    "art/global_assets/buttons/btn_continue.png": (200, 80, "button"),
    "art/global_assets/buttons/btn_arrow_right_small.png": (60, 60, "button"),
    "art/global_assets/buttons/btn_charm_continue.png": (150, 80, "button"),
    "art/global_assets/buttons/btn_coin.png": (150, 80, "button"),
    "art/global_assets/buttons/btn_coin_red.png": (150, 80, "button"),
    "art/global_assets/buttons/btn_charm.png": (150, 80, "button"),
    "art/global_assets/buttons/btn_charm_red.png": (150, 80, "button"),
    "art/global_assets/buttons/btn_charm_open.png": (150, 80, "button"),
    "art/global_assets/buttons/btn_quit_small.png": (90, 80, "button"),
    "art/global_assets/buttons/btn_restart_small.png": (90, 80, "button"),
    "art/menus/loading/btn_restart.png": (150, 80, "button"),
    "art/menus/btn_view_eula.png": (200, 70, "button"),
    "art/menus/btn_cancel.png": (150, 80, "button"),
    "art/menus/bok.png": (150, 80, "button"),
    "art/menus/bcancel.png": (150, 80, "button"),
    "art/menus/bplay.png": (150, 80, "button"),
    "art/menus/btn_back.png": (150, 80, "button"),
    "art/global_assets/misc_panels/bx_text_medium.png": (260, 70, "box"),
    "art/global_assets/misc_panels/bx_text_small.png": (200, 90, "box"),
    "art/global_assets/icon/icon_coin.png": (50, 50, "icon"),
    "art/global_assets/icon/icon_coin_straight.png": (110, 110, "icon"),
    "art/global_assets/icon/icon_charm.png": (110, 110, "icon"),
    "art/global_assets/icon/icon_ticket.png": (110, 110, "icon"),
    "art/global_assets/icon/icon_lifepotion.png": (110, 110, "icon"),
    "art/global_assets/icon/icon_attention.png": (40, 40, "icon"),
    "art/menus/inventory/flags_sale.png": (120, 60, "icon"),
    "art/menus/inventory/icon_stacking_large.png": (60, 60, "icon"),
    "art/menus/multiplayer/bed_rental_normal.png": (200, 200, "icon"),
    "art/menus/loading/icon_popup_wifi.png": (200, 200, "icon"),
    "art/menus/loading/icon_popup_warning.png": (200, 200, "icon"),
    "art/npc/bx_event_reward.png": (280, 280, "box"),
    "art/npc/pigwizard_happy.png": (260, 300, "icon"),
    "art/global_assets/misc_panels/bx_text_large.png": (420, 100, "box"),
    "art/global_assets/buttons/btn_arrow_right_large.png": (90, 90, "button"),
    "art/global_assets/buttons/btn_arrow_left_large.png": (90, 90, "button"),
    "art/menus/multiplayer/invite_header_golden.png": (520, 90, "ribbon"),
    "art/menus/bgdialog.png": (760, 500, "face"),
    "art/menus/multiplayer/bx_code_entry.png": (480, 100, "box"),
    "art/menus/btn_ok.png": (150, 80, "button"),
    "art/menus/btn_green.png": (220, 80, "button"),
    "art/menus/social/add_friend.png": (100, 100, "icon"),
    "art/menus/social/TrainMenuButton.png": (160, 100, "button"),
    "art/menus/inventory/itemglow.png": (140, 140, "icon"),
    "art/menus/popup_valentine.png": (760, 500, "face"),
    "art/menus/mailbox/tag_mailbox.png": (600, 120, "box"),
    "art/menus/mailbox/bg_mailbox_mask.png": (860, 40, "box"),
    "art/menus/mailbox/btn_mailbox.png": (100, 100, "icon"),
    "art/particles/sparkleA1.png": (60, 60, "icon"),
    "art/particles/heart_small.png": (30, 30, "icon"),
}

COLOURS = {
    "face": ((250, 236, 205), (120, 84, 50)),
    "ribbon": ((246, 206, 120), (150, 96, 40)),
    "button": ((120, 196, 92), (40, 90, 30)),
    "box": ((236, 226, 250), (90, 70, 140)),
    "icon": ((255, 214, 92), (140, 100, 20)),
}

# 5 x 7 block letters, one row of five bits per line.
GLYPHS = {
    "A": "01110 10001 10001 11111 10001 10001 10001", "B": "11110 10001 10001 11110 10001 10001 11110",
    "C": "01111 10000 10000 10000 10000 10000 01111", "D": "11110 10001 10001 10001 10001 10001 11110",
    "E": "11111 10000 10000 11110 10000 10000 11111", "F": "11111 10000 10000 11110 10000 10000 10000",
    "G": "01111 10000 10000 10011 10001 10001 01111", "H": "10001 10001 10001 11111 10001 10001 10001",
    "I": "11111 00100 00100 00100 00100 00100 11111", "J": "00111 00010 00010 00010 00010 10010 01100",
    "K": "10001 10010 10100 11000 10100 10010 10001", "L": "10000 10000 10000 10000 10000 10000 11111",
    "M": "10001 11011 10101 10101 10001 10001 10001", "N": "10001 11001 10101 10011 10001 10001 10001",
    "O": "01110 10001 10001 10001 10001 10001 01110", "P": "11110 10001 10001 11110 10000 10000 10000",
    "Q": "01110 10001 10001 10001 10101 10010 01101", "R": "11110 10001 10001 11110 10100 10010 10001",
    "S": "01111 10000 10000 01110 00001 00001 11110", "T": "11111 00100 00100 00100 00100 00100 00100",
    "U": "10001 10001 10001 10001 10001 10001 01110", "V": "10001 10001 10001 10001 10001 01010 00100",
    "W": "10001 10001 10001 10101 10101 10101 01010", "X": "10001 10001 01010 00100 01010 10001 10001",
    "Y": "10001 10001 01010 00100 00100 00100 00100", "Z": "11111 00001 00010 00100 01000 10000 11111",
    "0": "01110 10011 10101 10101 11001 10001 01110", "1": "00100 01100 00100 00100 00100 00100 01110",
    "2": "01110 10001 00001 00010 00100 01000 11111", "3": "11110 00001 00001 01110 00001 00001 11110",
    "4": "00010 00110 01010 10010 11111 00010 00010", "5": "11111 10000 11110 00001 00001 10001 01110",
    "6": "00110 01000 10000 11110 10001 10001 01110", "7": "11111 00001 00010 00100 01000 01000 01000",
    "8": "01110 10001 10001 01110 10001 10001 01110", "9": "01110 10001 10001 01111 00001 00010 01100",
    "_": "00000 00000 00000 00000 00000 00000 11111", " ": "00000 00000 00000 00000 00000 00000 00000",
}


def png(width, height, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    head = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def standin(width, height, kind, label):
    fill, ink = COLOURS[kind]
    pixels = [[fill + (255,) for _ in range(width)] for _ in range(height)]
    frame = max(2, min(width, height) // 25)
    for y in range(height):
        for x in range(width):
            if x < frame or y < frame or x >= width - frame or y >= height - frame:
                pixels[y][x] = ink + (255,)
    text = "".join(c if c in GLYPHS else "_" for c in label.upper())
    # A small label in the top-left corner, so it never hides what the popup draws on the panel.
    scale = max(1, min((width - 4 * frame) // max(1, 6 * len(text)), 2))
    ox, oy = 2 * frame, 2 * frame
    for i, c in enumerate(text):
        bits = GLYPHS[c].split()
        for gy, row in enumerate(bits):
            for gx, bit in enumerate(row):
                if bit != "1":
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        x, y = ox + (6 * i + gx) * scale + dx, oy + gy * scale + dy
                        if 0 <= x < width and 0 <= y < height:
                            pixels[y][x] = ink + (255,)
    rows = [[v for p in line for v in p] for line in pixels]
    return png(width, height, rows)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
    for path, (w, h, kind) in sorted(SIZES.items()):
        out = os.path.join(root, path)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        label = os.path.splitext(os.path.basename(path))[0]
        with open(out, "wb") as f:
            f.write(standin(w, h, kind, label))


if __name__ == "__main__":
    main()
