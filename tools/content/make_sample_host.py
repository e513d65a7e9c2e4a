#!/usr/bin/env python3
"""Builds a sample content host in a folder: one package list and one zip for the content
downloader, so a headless run can fetch, check and install a real package.

The package holds a picture (the mushroom house of the neighbourhood drawn as the enchanted one)
and a text table laid over the English texts (two shelf labels).

    tools/content/make_sample_host.py /tmp/host
    python3 -m http.server 8765 --bind 127.0.0.1 --directory /tmp/host &
    HW_CONTENT_STAGING_ADDRESS=http://127.0.0.1:8765/ HW_ENV=dev build/debug/hatchwell --headless ...
"""
import hashlib
import io
import json
import os
import glob
import subprocess
import sys
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
def stub_version():
    doc = json.load(open(os.path.join(ROOT, "assets/data/nestara/stubAnswers.json")))
    def find(v):
        if isinstance(v, dict):
            if isinstance(v.get("contentVersion"), str):
                return v["contentVersion"]
            for x in v.values():
                got = find(x)
                if got:
                    return got
        return None
    return find(doc)


PICTURE = "art/neighborhood/houses/enchanted/house_winter.png"


def house_picture():
    """The enchanted house's winter picture: the built one, else drawn from its source by the
    project's art tool (a plain checkout has no built pictures yet)."""
    built = os.path.join(ROOT, "assets", PICTURE)
    if os.path.exists(built):
        return open(built, "rb").read()
    tools = sorted(glob.glob(os.path.join(ROOT, "build", "*", "arttool")), key=os.path.getmtime, reverse=True)
    if not tools:
        sys.exit("make_sample_host.py: %s is not built and no art tool is: build one first "
                 "(scripts/setup dev, then cmake --build build/dev --target arttool)" % PICTURE)
    source = os.path.join(ROOT, "art/images", os.path.splitext(PICTURE)[0][len("art/"):] + ".json")
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([tools[0], source, "--src", os.path.join(ROOT, "art"), "--out", out], check=True,
                       stdout=subprocess.DEVNULL)
        return open(os.path.join(out, PICTURE), "rb").read()


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_sample_host.py FOLDER")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    picture = house_picture()
    texts = {"version": 1, "data": {"data": {"SHELF_LABEL_MEMORIES": "Downloaded!",
                                             "SHELF_LABEL_SETTINGS": "Settings (new)"}}}
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        z.writestr("art/neighborhood/houses/mushroom/house_winter.png", picture)
        z.writestr("data/l10n/en.json", json.dumps(texts))
    data = buf.getvalue()
    md5 = hashlib.md5(data).hexdigest()
    with open(os.path.join(out, "egg_assets_%s.zip" % md5), "wb") as f:
        f.write(data)
    with open(os.path.join(out, "asset_packages_linux_%s.lst" % stub_version()), "w") as f:
        f.write("%s egg_assets %d\n" % (md5, len(data)))
    print(out)


if __name__ == "__main__":
    main()
