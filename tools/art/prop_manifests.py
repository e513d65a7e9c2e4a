#!/usr/bin/env python3
"""Writes the manifests of the clothing, item and sticker prop sheets under art/tables/props/.

Frame names and orders are stored data (item rows, saved outfits and the fashion minigame's outfits
hold the numbers), so they are listed here in their fixed order. The picture of a frame is chosen
from the words of its name: a kind of shape (a hat, a dress, a cake) and a colour.

Run from the repository root after changing a list; the manifests are committed."""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "art", "tables", "props")

COLOURS = [  # word, colour, darker partner
    ("lightblue", "#9fd4ff", "#5a9ad0"), ("lavender", "#c9b0f0", "#8a6ac0"), ("bubblegum", "#ff9fd0", "#d0609a"),
    ("platinum", "#f2ecd8", "#c0b490"), ("chestnut", "#9a5a34", "#63381e"), ("blonde", "#ffe07a", "#d0a83a"),
    ("blond", "#ffe07a", "#d0a83a"), ("maroon", "#a0304a", "#6a1a2e"), ("bronze", "#c88a4a", "#8a5a2a"),
    ("copper", "#d07040", "#904820"), ("silver", "#d8dde6", "#9aa4b2"), ("gold", "#ffc93c", "#e0961a"),
    ("black", "#4a3d5c", "#2a2036"), ("white", "#fffdf7", "#d8d2c4"), ("gray", "#aab4c0", "#6f7a88"),
    ("grey", "#aab4c0", "#6f7a88"), ("brown", "#b07b52", "#7a5236"), ("red", "#ff5a5f", "#c9343d"),
    ("pink", "#ff8fc7", "#d05a96"), ("purple", "#9b72cf", "#6a4a9c"), ("blue", "#4d96ff", "#2f64c4"),
    ("teal", "#4dd4c6", "#2a9a8e"), ("green", "#6bcb77", "#3f9a4e"), ("lime", "#b4e84a", "#7aa82a"),
    ("cyan", "#6ee0f0", "#2aa0b0"), ("yellow", "#ffd93d", "#d0a81a"), ("orange", "#ff9f43", "#d06a1a"),
    ("storm", "#7a8aa8", "#4a5a78"), ("peach", "#ffc0a0", "#d08a6a"), ("color", "#ff9f43", "#d06a1a"),
]
SPARE = [("#ff8fc7", "#d05a96"), ("#4d96ff", "#2f64c4"), ("#6bcb77", "#3f9a4e"), ("#9b72cf", "#6a4a9c"),
         ("#ff9f43", "#d06a1a"), ("#4dd4c6", "#2a9a8e"), ("#ffd93d", "#d0a81a"), ("#ff5a5f", "#c9343d")]


def colour(name, default=None):
    for word, c, d in COLOURS:
        if word in name:
            return c, d
    if default:
        return default
    return SPARE[sum(map(ord, name)) % len(SPARE)]


# Clothing kinds of svg/props/wear.svg, by words of the frame name (first match wins), with the
# place of the shape's gloss (none where the shape has no broad surface).
WEAR = [
    ("mushroom", 14), ("bunny_ears", 13), ("halo", 8), ("devilhorns", 11), ("crown", 7), ("party", 6),
    ("witch", 5), ("maleficent", 5), ("gnome", 5), ("fairy", 5), ("wendaquor", 5), ("osterquil", 5) , ("cowboy", 4),
    ("sheriff", 4), ("strawhat", 4), ("desert", 4), ("trucker", 2), ("nasacap", 2), ("krazykap", 2), ("moto", 9),
    ("viking", 9), ("pirate", 10), ("beanie", 3), ("chullo", 3), ("woolhat", 3), ("basic", 3), ("cloche", 12),
    ("pillbox", 12), ("fuzzypeach", 12), ("derby", 1), ("tophat", 1),
    ("moustache", 26), ("mohawk", 22), ("spiked", 25), ("clown", 27), ("fingercurls", 27), ("bun", 23),
    ("beehive", 23), ("updo", 23), ("ponytail", 28), ("braid", 28), ("bob", 20), ("bangs", 21), ("sidepart", 21),
    ("trendymale", 21), ("azquirel", 63), ("bandana_hair", 29), ("lux_hair", 24),
    ("wing", 40), ("catears", 41), ("foxears", 41), ("dogears", 41), ("bow", 42), ("tiara", 43),
    ("flower_crown", 47), ("butterfly_crown", 43), ("scouter", 59), ("tactical", 45), ("goggles", 44),
    ("antique", 44), ("round", 44), ("hipster", 44), ("wayfarer", 45), ("aviator", 45), ("sunglasses", 45),
    ("sprinkleglasses", 44), ("ladybugglasses", 45), ("mask", 46), ("masquerade", 46), ("daisy", 47),
    ("rose", 47), ("corsage", 47), ("fascinator", 47), ("earrings", 47), ("pearl", 48), ("dogtags", 48),
    ("broach", 48), ("pendant", 48), ("neckerchief", 49), ("scarf", 49), ("bandana", 49), ("headphones", 50),
    ("wand", 51), ("parasol", 52), ("fannypack", 53), ("fan", 52), ("belt", 53), ("cape", 54), ("peacock", 55),
    ("guitar", 56), ("microphone", 57), ("drumsticks", 57), ("neckbolts", 58), ("headband", 49),
    ("spacesuit", 66), ("pumpkin", 67), ("overalls", 65), ("robe", 64), ("toga", 64), ("karategi", 64),
    ("stole", 49), ("kigu", 63), ("onesie", 63), ("chick", 63), ("brainy", 63), ("jacket", 62), ("anorak", 62),
    ("windbreaker", 62), ("labcoat", 62), ("tux", 62), ("flannel", 62), ("hoodie", 63), ("jumper", 60),
    ("dress", 61), ("starlet", 61), ("frock", 61), ("senshi", 61), ("marie", 61), ("sherrif", 62), ("outlaw", 62),
    ("tee", 60), ("tshirt", 60), ("shirt", 60), ("tiedye", 60), ("osterquil", 64),
    ("marie", 24), ("waves", 24), ("mermaid", 24), ("longgoth", 24), ("sailor", 24), ("rocker", 25),
    ("frankeggbride", 23), ("madscientist", 25), ("azquirel", 27), ("stole", 64),
]
# The kinds each family draws: a word of another family's kind ("moto" of a jacket) is passed over.
FAMILY_KINDS = {"hats": range(1, 20), "hair": range(20, 40), "acc": range(40, 60), "onsie": range(60, 80),
                "onesie": range(60, 80)}
GLOSS = {1: (36, 30), 2: (36, 40), 3: (34, 40), 4: (40, 44), 5: (46, 50), 6: (44, 52), 7: (24, 60), 9: (30, 40),
         10: (30, 52), 12: (34, 50), 14: (26, 34), 20: (30, 26), 21: (30, 28), 22: (42, 30), 23: (40, 20),
         24: (30, 24), 25: (30, 34), 27: (28, 28), 28: (30, 30), 29: (30, 40), 40: (18, 36), 42: (20, 44),
         47: (44, 22), 49: (24, 40), 54: (40, 30), 60: (30, 30), 61: (44, 20), 62: (18, 40), 63: (26, 40),
         64: (22, 40), 65: (28, 52), 66: (30, 20), 67: (26, 40)}
# Cell sizes (w, h) per kind, before a sheet scales them to fit its 512 x 512 image.
KIND_CELL = {"hat": (120, 104), "hair": (128, 120), "acc": (112, 100), "glasses": (120, 56), "wings": (160, 96),
             "onsie": (170, 170)}


def wear_kind(name, family):
    for word, k in WEAR:
        if word in name and k in FAMILY_KINDS[family]:
            return k
    return {"hats": 3, "hair": 20, "acc": 48, "onsie": 60, "onesie": 60}[family]


def wear_cell(name, k, family):
    if family in ("onsie", "onesie"):
        return KIND_CELL["onsie"]
    if family == "hats":
        return KIND_CELL["hat"]
    if family == "hair":
        return (120, 60) if k == 26 else KIND_CELL["hair"]
    if k in (44, 45, 46, 59):
        return KIND_CELL["glasses"]
    if k == 40:
        return KIND_CELL["wings"]
    return KIND_CELL["acc"]


CLOTHES = {
    "acc01": ("proplist", "acangelwinglightblue acangelwinglightpink acangelwingwhite accatearsblack accatearsgray acelftiaragold aceyebowblack aceyebowpink acfan acmermaidfascinator acsmallbowpink acsmallbowred acsmallbowwhite eyliteantiqueglasses"),
    "acc02": ("proplist", "acangelwingblue acangelwingpink acdaisyblue acdaisypink acdaisywhite acdbzscouter aceyebowpurple acpearlnecklace eyantiqueglasses eyaviatorblack eyheartsunglassesreddot eyheartsunglassestealdot eyroundglasses"),
    "acc03": ("proplist", "accolorblockfannypack acdiamondbroach acdogtagsgold acdogtagssilver acpeacocktail acrosepink acrosepurple acroseyellow acvampirecape eymasksimple eytacticalglasses"),
    "acc04": ("proplist", "accatearswhite accupcakeheadphones acdarkparasol acdogearsbrown acdogearsspot acfoxears acperiodictablescarf"),
    "acc05": ("proplist", "acdustybandana acheadphonescolor acheadphonesrocker acneckbolts acrockclimbingbelt eydiadelosmuertosmask"),
    "acc06": ("proplist", "acneckerchiefblack acneckerchiefblue acstarwandblue acstarwandpink eyaviatorbronze eymaskfancy eymasqueradeblack"),
    "acc07": ("proplist", "acelftiarasilver acneckerchiefgreen acneckerchiefyellow eymasqueradered eymasqueradewhite eysprinkleglasses eystarsunglassesbluestripe eystarsunglassesgoldstripe"),
    "acc08": ("proplist", "accorsage actieheadbandblue actieheadbandgreen actieheadbandred eybluewayfarer eylabgoggles eyladybugglasses"),
    "acc09": ("proplist", "eyhipsterglasses eyhipsterglassesteal eyhipsterglassesred"),
    "acc10": ("atlas", "acc_lux_wings butterfly_crown drumsticks floral_earrings flower_crown guitar microphone mrpeeg_pendant mrpeeg_wings"),
    "acc11": ("atlas", "acc_lux_headphones"),
    "hair01": ("proplist", "hrazquirel hrfrankeggbride hrmadscientist hrmarielavender hrmoustache"),
    "hair02": ("proplist", "hrclownwig hrmarielightblue hrstraightbangsblack hrstraightbangspink"),
    "hair03": ("proplist", "hrdyedmermaid hrelfbraidblue hrlonggothhair hrmohawkbubblegum hrmohawkstorm hrsurfer"),
    "hair04": ("proplist", "hrbobblack hrmessybun hrsailorpink hrspikedhairblack hrstraightbangswhite"),
    "hair05": ("proplist", "hrbobblond hrfingercurlsblack hrmallgothpinkpurple hrsailorblonde hrspikedhairblonde"),
    "hair06": ("proplist", "hrbeachwavesblonde hrflowerbraidsblonde hrgalacticbuns hrgrecianponytailbronze hrladybug"),
    "hair07": ("proplist", "hrbeachwavesred hrbowhairblue hrflowerbraidsbrown hrgrecianponytailcopper"),
    "hair08": ("proplist", "hrbowhairpink hrfingercurlsblonde hrgothmessy hrmallgothlimecyan hrmoustachebrown hrmoustachewhite"),
    "hair09": ("proplist", "hrbobbrown hrbobred hrelfbraidgreen hrelfbraidpink hrfrankeggstein hrmohawkteal"),
    "hair10": ("proplist", "hrelfbraidplatinum hrgrecianbraidbronze hrgrecianbraidcopper hrsidepartbrown hrsportyponytail"),
    "hair11": ("proplist", "hrbeehiveblack hrbeehiveblonde hrbeehivebrown hrsidepartblack hrsidepartgray"),
    "hair12": ("atlas", "hrbeehivered hrsidepartblonde hrtrendymaleblonde hrtrendymalechestnut messy_butterfly_hair white_bandana_hair"),
    "hair13": ("atlas", "blue_rocker_hair green_rocker_hair red_rocker_hair spring_updo"),
    "hair14": ("atlas", "lux_hair"),
    "hats01": ("proplist", "htderbyhat htfuzzypeachhat htgothictophat hthalo htstrawhat httruckerblue htwendaquor"),
    "hats02": ("proplist", "htblackwoolhat htcowboyoutlaw htmotohelmetblack htmotohelmetred htpiratehat htpiratehatfeather"),
    "hats03": ("proplist", "htcowboysheriff htkrazykap htmaleficent htosterquil htwitchfancy htwitchsimple"),
    "hats04": ("proplist", "htbasic htchulloblue htchullogreen htdesertadventure htpixelbeanie htvikinghat htnapoleon"),
    "hats05": ("proplist", "htcatbeanie htclocheblue htclochemaroon htclochepink htcrown htdevilhorns htnasacap htpartyparty htpartyprincess"),
    "hats06": ("atlas", "fairy_hat|gnome hat|htpartychecker|htpartydot|htpartystripe|htpillbox|httruckerbrown|httruckergreen|slouchy_beanie"),
    "hats07": ("atlas", "bunny_ears mushroom_hat"),
    "onsie01": ("proplist", "onchickonesie oncultrobe onminkstole onpumpkinhead"),
    "onsie02": ("proplist", "onbrainyonesie onhollywoodstarletblue onhollywoodstarletgreen onhollywoodstarletred onmotojacket onpromdresspink onsailorsenshi onsurvivalanorak"),
    "onsie03": ("proplist", "onkigusimplecat onmarieblue onpromdressteal onspacesuit ontoga"),
    "onsie04": ("proplist", "onazquirel oncybergothblue oncybergothpurple onkigumoneycat onmariepink ontiedye onvarsityjacketblue"),
    "onsie05": ("proplist", "onfishnetdress ongothictee onkarategiblack onkarategiwhite onlabcoat onmermaiddress onvarsityjacketgreen onvelvetfrock"),
    "onsie06": ("proplist", "ondonuthoodie onelfdressgreen onelfdresspurple onfruitjumper ongothicteepurple onosterquil ontuxblue onvarsityjacketred"),
    "onsie07": ("proplist", "ondressstrapsblue ondressstrapsgreen ondressstrapspink ondressstrapswhite onoveralls onsherrif ontshirtdark onwindbreaker"),
    "onsie08": ("proplist", "ondressstrapspurple onoutlaw ontshirtathletic ontshirtblack ontshirtblue ontshirtgreen ontshirtred ontshirtyellow"),
    "onsie09": ("proplist", "ondressblue ondressgreen ontshirtchill ontshirtcute ontshirtmustache ontshirtnerdy ontshirtpretty ontshirtpretzel ontshirtwhite"),
    "onsie10": ("atlas", "blue_flannel green_flannel mrpeeg_robe ondresspink ondresspurple ondresswhite onesie_lux_dress"),
    "onsie11": ("atlas", "band_tee egg_acdc egg_nirvana fawn_onesie red_flannel skunk_onesie"),
    "onesie11": ("atlas", "band_shirt egg_acdc_shirt egg_nirvana_shirt fawn_onesie red_flannel skunk_onesie"),
    "onsie12": ("atlas", "bunny_onesie onnapoleon"),
}
FOLDER = {"acc": "acc", "hair": "hair", "hats": "hat", "onsie": "onsie", "onesie": "onsie"}
# acc09 keeps its item order, not the alphabetical one.
# The fixed rectangles: (frame, cell, stored or None, at).
FIXED = {
    "acc01": {1: ((375, 107), None, (2, 2))},
    "acc03": {5: ((375, 348), (35, 43, 305, 237), (2, 187)), 3: ((375, 348), (89, 220, 197, 97), (310, 198)),
              4: ((375, 348), (89, 220, 197, 97), (310, 298)), 6: ((73, 53), None, (2, 455))},
    "hats06": {2: ((214, 247), None, (2, 2))},
    "onsie03": {4: ((231, 239), None, (228, 256))},
}
# Both outfit sheets of the band shirts hold the same six rectangles.
SHIRTS = [((196, 106), (2, 294)), ((150, 140), (2, 2)), ((150, 140), (154, 2)), ((150, 140), (306, 2)),
          ((150, 140), (2, 144)), ((150, 140), (154, 144))]


def family(sheet):
    for f in ("acc", "hair", "hats", "onesie", "onsie"):
        if sheet.startswith(f):
            return f


def write(rel, manifest):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("{\n")
        items = list(manifest.items())
        for i, (k, v) in enumerate(items):
            if k == "frames":
                f.write('  "frames": [\n' + ",\n".join("    " + json.dumps(e) for e in v) + "\n  ]")
            else:
                f.write("  %s: %s" % (json.dumps(k), json.dumps(v)))
            f.write(",\n" if i + 1 < len(items) else "\n")
        f.write("}\n")


def look(name, k):
    c, d = colour(name)
    a = "#ffffff" if c not in ("#fffdf7", "#f2ecd8") else "#ff8fc7"
    v = {"k": k, "c": c, "d": d, "a": a}
    if k in GLOSS:
        v.update(gloss=1, gx=GLOSS[k][0], gy=GLOSS[k][1])
    if k in FLAT:
        v["wh"] = FLAT[k]
    return v


# Height in the 100 box that the flat kinds need, so they fill their wide cells.
FLAT = {8: 45, 26: 45, 40: 60, 44: 45, 45: 45, 46: 45, 49: 70, 53: 45, 58: 35, 59: 50}


def clothes():
    for sheet, (shape, names) in CLOTHES.items():
        names = names.split("|") if "|" in names else names.split()
        fam = family(sheet)
        frames = []
        for n, name in enumerate(names, 1):
            k = wear_kind(name, fam)
            e = {"name": name, "vars": look(name, k), "cell": list(wear_cell(name, k, fam))}
            fx = FIXED.get(sheet, {}).get(n)
            if fx:
                e["cell"] = list(fx[0])
                if fx[1]:
                    e["stored"] = list(fx[1])
                e["at"] = list(fx[2])
            if sheet == "acc03" and n in (1, 2, 9, 10, 11):
                # Trimmed in the common cell of the eight: drawn in its middle, trimmed to the picture.
                # Drawn small in the middle of the cell; the flat eyewear a little larger.
                e.update(cell=[375, 348], trim=True, vars=dict(e["vars"], wzoom=0.33 if n >= 10 else 0.26))
            if sheet == "acc03" and n == 5:
                e["vars"].update(wzoom=0.66, woy=-12)
            if sheet == "acc03" and n in (3, 4):
                e["vars"].update(wzoom=0.27, woy=94)
            if sheet in ("onsie11", "onesie11"):
                e["cell"], e["at"] = list(SHIRTS[n - 1][0]), list(SHIRTS[n - 1][1])
            frames.append(e)
        # The free frames shrink together until the sheet fits its 512 x 512 picture.
        free = [e for e in frames if "at" not in e and not e.get("trim")]
        fixed_area = sum(e["cell"][0] * e["cell"][1] for e in frames if "at" in e)
        area = sum((e["cell"][0] + 2) * (e["cell"][1] + 2) for e in free)
        room = 0.62 * 508 * 508 - fixed_area
        if free and area > room:
            f = math.sqrt(max(room, 1) / area)
            for e in free:
                e["cell"] = [max(34, int(e["cell"][0] * f)), max(33, int(e["cell"][1] * f))]
        if sheet == "acc03":
            for e in frames[5:8]:
                e["cell"] = [73, 53]
        m = {"shape": shape, "svg": "svg/props/wear.svg", "image": [512, 512], "trim": False, "frames": frames}
        write("%s/%s.json" % (FOLDER[fam], sheet), m)


# Usable items of svg/props/goods.svg: kind by words of the item's name.
GOODS = [
    ("cupcake", 1, "#ff8fc7"), ("cake", 1, "#ff8fc7"), ("pannacotta", 18, "#fff6e4"), ("gelatin", 18, "#ff5a5f"),
    ("boba", 2, "#e8c89a"), ("coffee", 2, "#9a6a44"), ("smoothie", 2, "#ff8fc7"), ("tangelo", 3, "#ff9f43"),
    ("grapes", 4, "#9b72cf"), ("watermelon", 5, None), ("edamame", 3, "#8fd46b"), ("beet", 3, "#b0305a"),
    ("olives", 4, "#4a3d5c"), ("burger", 6, "#6bcb77"), ("hamburger", 6, "#6bcb77"), ("cookie", 7, "#e0a060"),
    ("gingerbread", 7, "#c07a40"), ("pie", 8, "#ff5a5f"), ("tartlet", 8, "#ff8fc7"), ("noodle", 9, "#ff5a5f"),
    ("spaghetti", 9, "#ffffff"), ("sandwich", 10, "#6bcb77"), ("summerroll", 10, "#ff8fc7"), ("spinach", 11, "#6bcb77"),
    ("fries", 12, "#ff5a5f"), ("fingerling", 12, "#4d96ff"), ("bacon", 12, "#c9343d"), ("wings", 20, "#e0762a"),
    ("pretzel", 13, "#c07a40"), ("powerbar", 14, "#9b72cf"), ("icecream", 15, "#4a3d5c"), ("portobello", 16, "#b07b52"),
    ("platter", 17, "#c07a40"), ("antsonalog", 17, "#b07b52"), ("grapeleaves", 17, "#6bcb77"), ("bento", 19, "#ff5a5f"),
    ("astronaut", 14, "#aab4c0"), ("breadturtle", 20, "#e0a060"), ("apple", 3, "#ff5a5f"),
    ("soap", 30, None), ("scrubbles", 30, "#bfe6ff"), ("brush", 31, "#b07b52"), ("loofa", 32, "#fff0c8"),
    ("sponge", 32, "#ffd93d"), ("scrubbie", 32, "#4dd4c6"), ("pumice", 32, "#aab4c0"), ("duckie", 33, None),
    ("towel", 34, "#4d96ff"), ("handkerchief", 34, "#ff8fc7"), ("gel", 35, "#9b72cf"), ("solvent", 35, "#6bcb77"),
    ("cedarchip", 14, "#c07a40"), ("eraser", 14, "#ff8fc7"), ("crystal", 36, "#bfe6ff"), ("rose", 37, "#ff8fc7"),
    ("multitool", 38, "#ff5a5f"), ("sock", 39, "#ff9f43"), ("urchin", 40, "#9b72cf"), ("rubix", 30, "#ffd93d"),
]


def goods_look(name, default_kind):
    for word, k, c in GOODS:
        if word in name:
            break
    else:
        k, c = default_kind, None
    cc, d = colour(name, (c, None)) if c is None else (c, None)
    if cc is None:
        cc, d = colour(name)
    if d is None:
        d = next((dd for w, c1, dd in COLOURS if c1 == cc), "#7a5236")
    gx, gy = {1: (30, 60), 2: (32, 50), 3: (36, 38), 6: (30, 26), 7: (34, 30), 8: (30, 40), 11: (32, 44),
              14: (20, 44), 15: (40, 30), 16: (28, 32), 20: (28, 40), 30: (26, 44), 32: (22, 38), 34: (26, 28),
              35: (34, 44), 36: (40, 26), 37: (40, 26), 41: (36, 14), 50: (34, 52), 51: (32, 40), 52: (20, 38),
              53: (28, 46), 55: (28, 44), 56: (26, 48), 60: (30, 40), 61: (44, 40), 62: (36, 46), 63: (30, 62),
              64: (48, 30), 65: (30, 40), 70: (30, 30), 71: (32, 30), 72: (30, 40), 73: (24, 16)}.get(k, (-50, -50))
    return {"k": k, "c": cc, "d": d, "a": "#ffffff", "gx": gx, "gy": gy}


FOOD = ("fdantsonalog fdastronaut fdbaconbites fdbirthdaycake fdboba fdbreadturtle fdbulletproofcoffee fdcakepop "
        "fddaintysandwich fdedamame fdfingerling fdfirewings fdgrapeleaves fdgrapes fdhamburgercookie fdhealthysmoothie "
        "fdimportedcupnoodle fdjigglygelatin fdlicoriceicecream fdolivespiders fdpaleoplatter fdpannacotta "
        "fdparadisecheeseburger fdpeegbento fdpickledbeet fdpipie fdplanetcake fdportobello fdpowerbar fdrosetartlet "
        "fdspaghetti fdspinachcan fdstargazeypie fdstrawberryrollcake fdsummerroll fdtangelo fdtarofries "
        "fdtastysmoothie fdtoughcookie fdtwistedpretzel fdvoodoogingerbread fdwatermelon tutcupcake fdtutorialapple").split()
CLEANING = ("clblacksoap clboarbrush clbubblinscrubbles clbunnyloofa clcedarchip clcrystal clduckie cleraser "
            "clfreshsoap clgalaxygel clhandkerchief clindustrialsolvent clmrpeegscrubbie clmultitool clpinkrose "
            "clpumice clrubixsoap clseasponge clseaurchin clsockstick cltowel").split()
MEDICINE = [(50, "#ffd93d"), (50, "#ff8fc7"), (50, "#6bcb77"), (52, "#4d96ff"), (53, "#ff8fc7"), (54, "#bfe6ff"),
            (51, "#ff9f43"), (51, "#9b72cf"), (53, "#e8c89a"), (50, "#aab4c0"), (54, "#ffc0a0"), (51, "#4d96ff")]
BOOK_COLOURS = ["#ff5a5f", "#4d96ff", "#6bcb77", "#ffd93d", "#9b72cf", "#ff9f43", "#4dd4c6", "#ff8fc7", "#b07b52",
                "#aab4c0"]


def goods():
    # Food: untrimmed pictures up to 128 square; the tutorial cupcake keeps its place (the birthday
    # particles cut it out there) and the lesson's apple comes after it.
    frames = []
    for n, name in enumerate(FOOD, 1):
        v = goods_look(name, 1)
        side = 96 + (n * 7) % 28
        e = {"name": name, "vars": v, "cell": [side, side - (n % 3) * 4]}
        if name == "tutcupcake":
            e.update(cell=[99, 105], at=[578, 2])
        frames.append(e)
    write("food/food01.json", {"shape": "atlas", "svg": "svg/props/goods.svg", "trim": False, "frames": frames})
    frames = []
    for n, name in enumerate(CLEANING, 1):
        v = goods_look(name, 30)
        frames.append({"name": name, "vars": v, "cell": [57 + (n * 13) % 67, 44 + (n * 11) % 59]})
    write("hygene/cleaning01.json", {"shape": "atlas", "svg": "svg/props/goods.svg", "trim": False, "frames": frames})
    # Books: one cover in many colours.
    for sheet, count in (("books1", 20), ("books2", 6)):
        frames = []
        for n in range(1, count + 1):
            c = BOOK_COLOURS[(n - 1 + (3 if sheet == "books2" else 0)) % len(BOOK_COLOURS)]
            d = next((dd for w, c1, dd in COLOURS if c1 == c), "#7a5236")
            size = [100, 119] if n % 5 not in (0, 3) else [101 + n % 12, 119 + n % 5]
            e = {"name": None, "cell": size, "vars": {"k": 41, "c": c, "d": d, "a": "#fff6e4", "mark": n % 2,
                                                     "gx": 36, "gy": 14}}
            if sheet == "books1" and n == 15:
                e.update(cell=[101, 120], at=[2, 128])
            if sheet == "books2" and n == 6:
                e["cell"] = [109, 123]
            frames.append(e)
        write("books/%s.json" % sheet, {"shape": "bare", "svg": "svg/props/goods.svg", "trim": False, "frames": frames})
    frames = []
    for n, (k, c) in enumerate(MEDICINE, 1):
        v = goods_look("", k)
        v.update(k=k, c=c, d=next((dd for w, c1, dd in COLOURS if c1 == c), "#7a5236"))
        frames.append({"name": None, "vars": v, "cell": [80 + (n * 5) % 22, 78 + (n * 7) % 24]})
    write("medicine/medicine1.json", {"shape": "bare", "svg": "svg/props/goods.svg", "trim": False, "frames": frames})
    frames = []
    for n in range(1, 13):
        k = 70 + (n - 1) % 4
        c = SPARE[(n - 1) % len(SPARE)]
        v = goods_look("", k)
        v.update(k=k, c=c[0], d=c[1], a="#ffd93d")
        cell = [153, 162] if n % 2 else [147 + n % 7, 155 + n % 7]
        frames.append({"name": None, "vars": v, "cell": cell})
    write("merchandise/merchandise1.json", {"shape": "bare", "svg": "svg/props/goods.svg", "trim": False,
                                            "frames": frames})
    sleep = [(55, "#b07b52", "#7a5236", [108, 136]), (55, "#ff8fc7", "#d05a96", [76, 77]),
             (56, "#bfe6ff", "#5a9ad0", [116, 119])]
    frames = []
    for k, c, d, cell in sleep:
        v = goods_look("", k)
        v.update(k=k, c=c, d=d, a="#7a5236" if k == 55 else "#ffd93d")
        frames.append({"name": None, "vars": v, "cell": cell})
    write("sleep/sleep.json", {"shape": "bare", "svg": "svg/props/goods.svg", "trim": False, "frames": frames})
    spells = [(65, "#ffd93d"), (64, "#ffd93d"), (60, "#fff6e4"), (61, "#ffd93d"), (62, "#4a3d5c"), (63, "#9b72cf")]
    frames = []
    for n, (k, c) in enumerate(spells, 1):
        v = goods_look("", k)
        v.update(k=k, c=c, wzoom=0.9)
        e = {"name": None, "vars": v, "cell": [128, 128]}
        if n == 4:
            e.update(stored=[12, 0, 104, 127], at=[2, 130])
            v["wzoom"] = 1.04
        frames.append(e)
    write("spells/spells1.json", {"shape": "bare", "svg": "svg/props/goods.svg", "trim": True, "frames": frames})


SHAPES = {"circle": (1, (16, 16, 96, 96)), "club": (2, (10, 11, 107, 105)), "diamond": (3, (12, 6, 104, 115)),
          "heart": (4, (10, 17, 107, 94)), "spade": (5, (17, 10, 94, 108)), "square": (6, (13, 13, 102, 102)),
          "triangle": (7, (6, 14, 116, 100))}
SHAPE_ODD = {"stclubredn": (10, 12, 107, 105), "stspadepurplen": (17, 11, 94, 107),
             "sttrianglebluen": (6, 12, 116, 103), "sttrianglegreyn": (6, 12, 116, 103)}
STICKERS = {
    "stickers01": "stcircleyellow stcircleyellown stheartblack stheartblue stheartbluen stheartbrown sticirclepinkn stspadebluen stspadebrown stspadegreen stspadegreenn stspadegrey stsquarepurple stsquarepurplen stsquarered stsquareredn sttriangleblack",
    "stickers02": "stheartgreen stheartgreenn stheartgreyn stheartorange stspadeorange stspadepink stspadepinkn stspadepurple stspadered stsquarewhite stsquareyellow stsquareyellown sttriangleblue sttrianglebluen sttrianglegreen sttrianglegreenn sttriangleorange",
    "stickers03": "stclubblack stclubblue stclubbluen stdiamondblack stheartpink stheartpinkn stheartpurple stheartpurplen stspaderedn stspadewhite stspadeyellow stspadeyellown sttrianglegreyn sttriangleorangen sttrianglepink sttrianglepinkn sttrianglepurple",
    "stickers04": "stclubbrownn stclubgreen stclubgreenn stclubgrey stdiamondblue stdiamondbluen stdiamondbrown stdiamondgreen stheartred stheartredn stheartwhite stheartyellow sttrianglepurplen sttrianglered sttriangleredn sttrianglewhite",
    "stickers05": "stcircleblack stcircleblue stcirclebluen stcirclebrown stcluborange stclubpink stclubpinkn stclubpurple stdiamondgreenn stdiamondgrey stdiamondorange stdiamondpink stheartyellown stsquareblack stsquareblue sttriangleyellow sttriangleyellown",
    "stickers06": "stcirclegreen stcirclegreenn stcirclegrey stcircleorange stcirclepink stclubpurplen stclubred stclubredn stclubwhite stdiamondpinkn stdiamondpurple stdiamondpurplen stdiamondred stsquarebluen stsquarebrown stsquaregreen stsquaregreenn",
    "stickers07": "stcirclepurple stcirclepurplen stcirclered stcircleredn stcirclewhite stclubyellow stclubyellown stdiamondredn stdiamondwhite stdiamondyellow stdiamondyellown stspadeblack stspadeblue stspadepurplen stsquaregrey stsquareorange stsquarepink stsquarepinkn",
    "stickers08": "stbionic stblackrose stcheeks stcowabungashark stfreckles stfuriousa stghost stmermaid stmolecule stpalmtree stroundgem stsparklerose",
    "stickers09": "stbabynarwhal stbird stdiamondgem stfriedegg stgemblue stgemgreen stgempink stgemyellow stheart stleaforange stleafred stleafyellow stpeacewhite strainbow stsailoregg stsailormom stscar1 stscar2 stteardropgem stwitch styinyang",
    "stickers10": "stanchor stbee stbell stcandycorn stdragon stflowers stghost2 stmoon stpeacecolor stspadeblack ststar ststrawberry",
}
# Picture stickers: kind of svg/props/sticker.svg and colour.
PICTURES = {
    "stbionic": (22, "#aab4c0"), "stblackrose": (3, "#4a3d5c"), "stcheeks": (20, "#ff8fc7"),
    "stcowabungashark": (18, "#4d96ff"), "stfreckles": (20, "#b07b52"), "stfuriousa": (27, "#4a3d5c"),
    "stghost": (4, "#ffffff"), "stmermaid": (18, "#4dd4c6"), "stmolecule": (19, "#ffffff"),
    "stpalmtree": (17, "#6bcb77"), "stroundgem": (1, "#ff5a5f"), "stsparklerose": (3, "#ff8fc7"),
    "stbabynarwhal": (18, "#bfe6ff"), "stbird": (23, "#4d96ff"), "stdiamondgem": (1, "#bfe6ff"),
    "stfriedegg": (24, "#ffd93d"), "stgemblue": (1, "#4d96ff"), "stgemgreen": (1, "#6bcb77"),
    "stgempink": (1, "#ff8fc7"), "stgemyellow": (1, "#ffd93d"), "stheart": (8, "#ff5a5f"),
    "stleaforange": (2, "#ff9f43"), "stleafred": (2, "#ff5a5f"), "stleafyellow": (2, "#ffd93d"),
    "stpeacewhite": (5, "#ffffff"), "strainbow": (9, "#ffffff"), "stsailoregg": (24, "#4d96ff"),
    "stsailormom": (24, "#ff5a5f"), "stscar1": (21, "#ff8fc7"), "stscar2": (21, "#c9343d"),
    "stteardropgem": (1, "#9b72cf"), "stwitch": (25, "#9b72cf"), "styinyang": (26, "#ffffff"),
    "stanchor": (12, "#4d96ff"), "stbee": (10, "#ffd93d"), "stbell": (11, "#ffd93d"), "stcandycorn": (13, "#ffd93d"),
    "stdragon": (14, "#6bcb77"), "stflowers": (15, "#ff8fc7"), "stghost2": (4, "#bfe6ff"), "stmoon": (7, "#ffd93d"),
    "stpeacecolor": (5, "#9b72cf"), "stspadeblack": (28, "#4a3d5c"), "ststar": (6, "#ffd93d"),
    "ststrawberry": (16, "#ff5a5f"),
}
PICTURE_STORED = {"stheart": (8, 15, 112, 98), "stspadeblack": (9, 9, 110, 111)}


def stickers():
    for sheet, names in STICKERS.items():
        frames = []
        geometric = int(sheet[-2:]) <= 7
        for n, name in enumerate(names.split(), 1):
            if geometric:
                word = next(s for s in SHAPES if s in name)
                shape, box = SHAPES[word]
                box = SHAPE_ODD.get(name, box)
                col = name[name.index(word) + len(word):]
                alt = col.endswith("n") and col[:-1] in [w for w, c, d in COLOURS] and col != "brown" and col != "green"
                c, d = colour(col[:-1] if alt else col)
                e = {"name": name, "cell": [128, 128], "stored": list(box),
                     "vars": {"shape": shape, "c": c, "d": d, "alt": int(alt), "bx": box[0], "by": box[1],
                              "bw": box[2], "bh": box[3]}}
                if sheet == "stickers01" and n == 1:
                    e["at"] = [212, 210]
            else:
                k, c = PICTURES[name]
                d = next((dd for w, c1, dd in COLOURS if c1 == c), "#6a4a9c")
                # The picture stickers of the sheet that also holds a large one are drawn smaller.
                b = (22, 22, 84, 84) if sheet == "stickers08" else (12, 12, 104, 104)
                v = {"k": k, "c": c, "d": d, "dots": int(name == "stfreckles"), "bx": b[0], "by": b[1], "bw": b[2], "bh": b[3]}
                e = {"name": name, "cell": [128, 128], "vars": v}
                if name in PICTURE_STORED and not (name == "stspadeblack" and sheet != "stickers10"):
                    b = PICTURE_STORED[name]
                    e["stored"] = list(b)
                    v.update(bx=b[0], by=b[1], bw=b[2], bh=b[3])
                if name in ("stblackrose", "stmolecule"):
                    e["trim"] = False
                    v.update(bx=4, by=4, bw=120, bh=120)
                    if name == "stblackrose":
                        e["at"] = [2, 245]
                if name == "stfuriousa":
                    e.update(cell=[750, 696], stored=[114, 208, 479, 240], at=[2, 2])
                    v.update(bx=114, by=208, bw=479, bh=240)
            frames.append(e)
        write("sticker/%s.json" % sheet, {"shape": "atlas", "svg": "svg/props/sticker.svg", "trim": True,
                                          "image": [512, 512], "frames": frames})


if __name__ == "__main__":
    clothes()
    goods()
    stickers()
