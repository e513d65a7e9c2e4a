#!/usr/bin/env python3
"""Writes the fashion minigame's outfits (assets/data/fashionoutfits.json) and the clothes-table rows
of their items (assets/data/db/db_clothes.json, with English names in assets/data/l10n/en.json).

Groups 1 and 2, the tutorial outfit, the sheet list and the exclusions are fixed; groups 3 to 6 are
the project's own. Every item must be a frame of a prop sheet (art/tables/props/); an item of groups
3 to 6 must also lie on a sheet of the list. Rows the clothes table has are kept as they are.

Run from the repository root after changing a list; the outputs are committed."""
import glob
import json
import os
import re
import sys

SHEETS = ([f"acc{i:02d}" for i in range(1, 8)] + [f"hair{i:02d}" for i in range(1, 13)] +
          [f"hats{i:02d}" for i in range(1, 7)] + [f"onsie{i:02d}" for i in range(1, 11)] +
          ["stickers05", "stickers07", "stickers08", "stickers09", "stickers10"])
EXCLUSIONS = ["onpeegrobe", "acpeegwings", "acpeegpendant"]
TUTORIAL = "ondonuthoodie, hrsportyponytail, eyhipsterglassesteal"
GIVEN = [
    "httruckerbrown, onsherrif, eyaviatorbronze / ontshirtcute, hrsportyponytail, accupcakeheadphones / "
    "ontshirtathletic, eyaviatorbronze, stsailormom / ontshirtdark, hrgothmessy, acvampirecape / "
    "ontshirtnerdy, htpixelbeanie, stbionic / ontshirtpretty, hrsailorblonde, acrosepurple / "
    "ontshirtchill, hrsurfer, stcowabungashark x180 / eydiadelosmuertosmask, oncultrobe / "
    "onmermaiddress, hrelfbraidpink, acangelwingblue / onminkstole, hrbobbrown, htclochemaroon / "
    "ontuxblue, hrfingercurlsblonde, eyhipsterglasses, accorsage / onminkstole, hrfingercurlsblack, acpearlnecklace",
    "onbrainyonesie, eyroundglasses, htbasic / oncybergothpurple, hrmohawkbubblegum, accolorblockfannypack / "
    "onmotojacket, hrmohawkteal, stsailormom, eyaviatorblack / onwindbreaker, eyhipsterglasses, hrdyedmermaid / "
    "onsailorsenshi, hrsailorpink, acelftiarasilver / ontshirtred, hrstraightbangsblack, htdevilhorns / "
    "ontshirtmustache, htbasic, hrmoustache / oncybergothpurple, hrmallgothpinkpurple, eymaskfancy / "
    "onsurvivalanorak, hrbobbrown, acrockclimbingbelt, htdesertadventure / onlabcoat, eylabgoggles, hrbeehiveblonde / "
    "onpromdressteal, hrbeehiveblack, accorsage / onpromdresspink, hrbeehiveblonde, accorsage / "
    "onelfdressgreen, hrelfbraidplatinum, acelftiaragold / onnapoleon, hrsidepartbrown, htnapoleon / "
    "onvelvetfrock, hrfrankeggbride, acneckbolts / onsailorsenshi, hrbobblack, htpartyparty, acsmallbowred / "
    "oncybergothpurple, eydiadelosmuertosmask, acpeacocktail / onkigusimplecat, acangelwingwhite, acneckerchiefblue / "
    "ontiedye, hrstraightbangswhite, eystarsunglassesgoldstripe / ondonuthoodie, hrmallgothpinkpurple, acsmallbowpink / "
    "onbrainyonesie, hrmessybun, acperiodictablescarf / onmotojacket, hrclownwig, eystarsunglassesgoldstripe / "
    "ontoga, hrgrecianbraidbronze, acangelwingpink, acroseyellow",
]
OURS = [
    "onvarsityjacketblue, hrspikedhairblack, eyaviatorblack / onkarategiwhite, hrbobred, acneckerchiefblack / "
    "onspacesuit, htnasacap, stmoon / onhollywoodstarletred, hrfingercurlsblack, acpearlnecklace / "
    "onoveralls, htstrawhat, hrbeachwavesblonde / onfishnetdress, hrlonggothhair, acdarkparasol / "
    "onmarieblue, hrmarielightblue, acfan / onkigumoneycat, accatearswhite, stheart / "
    "onelfdresspurple, hrelfbraidblue, acelftiarasilver / ongothictee, hrmohawkstorm, eymasqueradeblack / "
    "ondressstrapspink, hrbowhairpink, stsparklerose / onoutlaw, htcowboyoutlaw, acdustybandana",
    "onvarsityjacketgreen, htchullogreen, stleafyellow / onhollywoodstarletblue, hrbeachwavesred, acdiamondbroach / "
    "ontshirtyellow, htderbyhat, eytacticalglasses / onkarategiblack, hrspikedhairblonde, acheadphonesrocker / "
    "onchickonesie, hrgalacticbuns, stfriedegg / onpumpkinhead, htwitchsimple, stcandycorn / "
    "onazquirel, hrazquirel, htwendaquor / onosterquil, htosterquil, acstarwandpink / "
    "ondressstrapsblue, hrflowerbraidsbrown, acdaisyblue / ontshirtblue, htmotohelmetred, acdogtagssilver / "
    "onmariepink, hrmarielavender, acsmallbowwhite",
    "onspacesuit, hrgalacticbuns, acstarwandblue, ststar / onvelvetfrock, htgothictophat, eymasqueradered, stblackrose / "
    "onfruitjumper, hrbowhairblue, acrosepink, ststrawberry / onelfdresspurple, hrelfbraidgreen, acmermaidfascinator, stmermaid / "
    "ontshirtwhite, htpiratehat, stanchor, eyantiqueglasses / ongothicteepurple, hrmallgothlimecyan, eymasksimple, stghost2 / "
    "onlabcoat, hrmadscientist, acdbzscouter, stmolecule / ondressgreen, hrgrecianponytailcopper, acangelwinglightpink, stflowers / "
    "onvarsityjacketred, hrtrendymaleblonde, acheadphonescolor, stpeacecolor / oncybergothblue, hrmohawkstorm, acneckbolts, stbionic",
    "onhollywoodstarletgreen, hrbeehivered, eyheartsunglassesreddot / ontuxblue, htgothictophat, acdiamondbroach / "
    "onmermaiddress, hrdyedmermaid, stbabynarwhal / onkigusimplecat, accatearsblack, stbird / "
    "onpromdresspink, htcrown, acrosepink / ondresspurple, hrbeachwavesblonde, acdaisypink / "
    "onwindbreaker, htchulloblue, eyheartsunglassestealdot / onpumpkinhead, htwitchfancy, stwitch / "
    "ondressstrapswhite, hrsidepartblonde, acangelwingwhite / onvelvetfrock, hrfrankeggstein, acneckbolts",
]
# category prefix: (type bits, slot)
KINDS = {"ht": (640, 1), "hr": (1152, 2), "st": (384, 3), "ey": (128 | 2048 | 32768, 4), "ac": (32896, 5),
         "on": (4224, 6)}
WORDS = ["lightblue", "lightpink", "bubblegum", "platinum", "chestnut", "blonde", "blond", "maroon", "bronze",
         "copper", "silver", "gold", "black", "white", "gray", "brown", "red", "pink", "purple", "blue", "teal",
         "green", "lime", "cyan", "yellow", "orange", "storm", "peach", "color", "lavender", "stripe", "dot"]


def outfits(text):
    out = []
    for o in text.split("/"):
        items = []
        for word in o.split(","):
            parts = word.split()
            item = {"id": parts[0]}
            for p in parts[1:]:
                m = re.match(r"^([a-z]+)(-?[\d.]+)$", p)
                item[{"x": "x", "y": "y", "r": "rot", "s": "scale"}[m.group(1)[0]]] = float(m.group(2)) if "." in m.group(2) else int(m.group(2))
            items.append(item)
        out.append(items)
    return out


def name_of(item):
    rest = item[2:]
    words = []
    while rest:
        for w in WORDS:
            if rest.endswith(w) and len(rest) > len(w):
                words.insert(0, w)
                rest = rest[: -len(w)]
                break
        else:
            words.insert(0, rest)
            rest = ""
    return " ".join(w.capitalize() for w in words)


def main():
    frames = {}
    for f in sorted(glob.glob("art/tables/props/*/*.json")):
        sheet = os.path.basename(f)[:-5]
        for i, fr in enumerate(json.load(open(f))["frames"]):
            if fr.get("name"):
                frames.setdefault(fr["name"], (sheet, i + 1))
    groups = [outfits(g) for g in GIVEN + OURS]
    tutorial = outfits(TUTORIAL)[0]
    bad = []
    used = []
    for g, group in enumerate(groups):
        for o in group:
            for it in o:
                if it["id"] not in frames:
                    bad.append(f"{it['id']}: no picture")
                elif g >= 2 and frames[it["id"]][0] not in SHEETS:
                    bad.append(f"{it['id']}: on {frames[it['id']][0]}, not a sheet of the list")
                used.append(it["id"])
    used += [it["id"] for it in tutorial]
    if bad:
        sys.exit("\n".join(bad))
    json.dump({"version": 1, "data": {"sheets": SHEETS, "exclusions": EXCLUSIONS, "tutorial": tutorial, "groups": groups}},
              open("assets/data/fashionoutfits.json", "w"), indent=1)
    open("assets/data/fashionoutfits.json", "a").write("\n")

    path = "assets/data/db/db_clothes.json"
    db = json.load(open(path))
    rows = db["data"]
    index = max([r.get("index", 0) for r in rows.values()] + [2000])
    added = []
    for item in dict.fromkeys(used):
        if item in rows:
            continue
        index += 1
        sheet, img = frames[item]
        kind, slot = KINDS[item[:2]]
        rows[item] = {"id": item, "type": kind, "src": "clothes", "index": index, "slots": slot, "sheet": sheet,
                      "img": img, "dx": 0, "dy": 0, "cost": 100, "title": "itm_" + item, "desc": "itmd_" + item}
        added.append(item)
    text = json.dumps(db, indent=2, ensure_ascii=False) + "\n"
    open(path, "w").write(text)

    # English names, each at its sorted place among the keys.
    en = "assets/data/l10n/en.json"
    lines = open(en).read().split("\n")
    new = {}
    for item in added:
        new["itm_" + item] = name_of(item)
        new["itmd_" + item] = "Dress your egg up with it."
    keyed = re.compile(r'^      "([^"]+)": ')
    for key in sorted(new):
        line = f'      {json.dumps(key)}: {json.dumps(new[key])},'
        at = None
        for i, l in enumerate(lines):
            m = keyed.match(l)
            if m and m.group(1) > key:
                at = i
                break
        if at is None:
            sys.exit("no place for " + key)
        lines.insert(at, line)
    open(en, "w").write("\n".join(lines))
    print(f"{sum(len(g) for g in groups)} outfits, {len(added)} rows added")


if __name__ == "__main__":
    main()
