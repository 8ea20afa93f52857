#!/usr/bin/python3
"""Makes the packaging icons from the artwork of icons/icon.ico (needs
Pillow): icons/32x32.png, icons/128x128.png, icons/128x128@2x.png and
icons/icon.icns. Each size the icon file holds is taken as it is; 128 pixels,
which it lacks, is its 256-pixel image scaled down.

    scripts/make-icons.py            # writes the four files
    scripts/make-icons.py --check    # fails unless they show that artwork
"""

import io
import os
import struct
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ICONS = os.path.join(HERE, "..", "icons")
# Pixels may differ by this much per channel, for another Pillow's scaling.
TOLERANCE = 2
# The Apple icon's entries: type, size in pixels (PNG entries only).
ICNS_ENTRIES = [(b"icp4", 16), (b"icp5", 32), (b"icp6", 64), (b"ic07", 128), (b"ic08", 256),
                (b"ic11", 32), (b"ic12", 64), (b"ic13", 256)]


def artwork():
    """size -> RGBA image, for the sizes 16, 32, 64, 128 and 256."""
    ico = Image.open(os.path.join(ICONS, "icon.ico"))
    images = {size: ico.ico.getimage((size, size)).convert("RGBA") for size in (16, 32, 64, 256)}
    images[128] = images[256].resize((128, 128), Image.LANCZOS)
    return images


def png(image):
    out = io.BytesIO()
    image.save(out, "PNG", optimize=True)
    return out.getvalue()


def icns(images):
    body = b"".join(kind + struct.pack(">I", 8 + len(data)) + data
                    for kind, data in ((kind, png(images[size])) for kind, size in ICNS_ENTRIES))
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def icns_entries(data):
    """type -> RGBA image of an Apple icon's PNG entries."""
    if data[:4] != b"icns" or struct.unpack(">I", data[4:8])[0] != len(data):
        raise ValueError("not an Apple icon")
    entries, at = {}, 8
    while at < len(data):
        kind, length = data[at:at + 4], struct.unpack(">I", data[at + 4:at + 8])[0]
        entries[kind] = Image.open(io.BytesIO(data[at + 8:at + length])).convert("RGBA")
        at += length
    return entries


def outputs(images):
    return {"32x32.png": png(images[32]), "128x128.png": png(images[128]),
            "128x128@2x.png": png(images[256]), "icon.icns": icns(images)}


def differs(image, expected):
    if image.size != expected.size:
        return f"{image.size[0]}x{image.size[1]}, not {expected.size[0]}x{expected.size[1]}"
    worst = max(abs(a - b) for pa, pb in zip(image.getdata(), expected.getdata()) for a, b in zip(pa, pb))
    return f"pixels differ by up to {worst}" if worst > TOLERANCE else None


def check(images):
    problems = []
    expected = {"32x32.png": images[32], "128x128.png": images[128], "128x128@2x.png": images[256]}
    for name, image in expected.items():
        path = os.path.join(ICONS, name)
        if not os.path.exists(path):
            problems.append(f"{name}: missing")
        elif found := differs(Image.open(path).convert("RGBA"), image):
            problems.append(f"{name}: {found}")
    try:
        entries = icns_entries(open(os.path.join(ICONS, "icon.icns"), "rb").read())
        if list(entries) != [kind for kind, _ in ICNS_ENTRIES]:
            problems.append(f"icon.icns: entries {[k.decode() for k in entries]}")
        for kind, size in ICNS_ENTRIES:
            if kind in entries and (found := differs(entries[kind], images[size])):
                problems.append(f"icon.icns {kind.decode()}: {found}")
    except (OSError, ValueError, struct.error) as e:
        problems.append(f"icon.icns: {e}")
    return problems


def main():
    images = artwork()
    if sys.argv[1:] == ["--check"]:
        problems = check(images)
        for problem in problems:
            print(f"icons/{problem} (scripts/make-icons.py makes them anew)", file=sys.stderr)
        sys.exit(1 if problems else 0)
    for name, data in outputs(images).items():
        with open(os.path.join(ICONS, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
