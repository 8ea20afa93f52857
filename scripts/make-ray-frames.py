#!/usr/bin/python3
"""Turns the train page's ray lights into the frames the page shows them
turning by: one picture, rendered twice as large, turned by a quarter of its
45-degree repeat for each frame and set side by side at its own size.

    scripts/make-ray-frames.py SOURCE_PNG OUT_PNG   # SOURCE_PNG: 832 x 832

Needs Pillow (python3-pil). Shown frame after frame, the pictures turn the
lights as smoothly as turning the one picture would at that rate, but each
step only swaps the pixels in the picture's own square instead of painting a
turned copy over a larger one.
"""

import sys

from PIL import Image

SIZE = 416
FRAMES = 4  # over the rays' 45-degree repeat: 11.25 degrees a frame
REPEAT = 45.0


def main():
    source, out = sys.argv[1:3]
    big = Image.open(source).convert("RGBA")
    sheet = Image.new("RGBA", (SIZE * FRAMES, SIZE), (0, 0, 0, 0))
    for i in range(FRAMES):
        # Pillow turns counter-clockwise; the page's lights turn clockwise.
        turned = big.rotate(-REPEAT * i / FRAMES, resample=Image.BICUBIC)
        sheet.paste(turned.resize((SIZE, SIZE), Image.LANCZOS), (SIZE * i, 0))
    # 256 colours with alpha: the soft light shows no steps, at a third of the size.
    sheet.quantize(256, method=Image.Quantize.LIBIMAGEQUANT, dither=Image.Dither.FLOYDSTEINBERG).save(out, optimize=True)


if __name__ == "__main__":
    main()
