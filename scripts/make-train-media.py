#!/usr/bin/python3
"""Draws the train page's media: the looping training clip (a small neural
network whose signals run from layer to layer inside a turning ring) and the
page's background picture.

    scripts/make-train-media.py            # writes both into ui/public/assets

Needs Pillow (python3-pil) and ffmpeg (libvpx). The clip is VP9 in an MP4
box, which the web view plays with GStreamer's good plug-ins alone; every
motion has the clip's period, so the loop has no seam.
"""

import math
import os
import subprocess
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "ui", "public", "assets")

# The clip: the page shows a 256 px circle of a box 688 x 512 px, centred;
# the clip is that box at 3/4 scale, so the circle is r = 96 around (258, 192).
WIDTH, HEIGHT = 516, 384
CX, CY, VISIBLE = 258, 192, 96
# Its motions are slow (a signal crosses an edge in a second, the ring turns
# once a loop), so 12 frames a second show them, at half the decoding and
# repainting of 24.
FPS, SECONDS = 12, 4
FRAMES = FPS * SECONDS
SS = 2  # supersampling factor for smooth edges

LAYERS = [3, 5, 5, 2]
LAYER_X = [-66, -22, 22, 66]
NODE_GAP = 27


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c1, c2, t):
    return tuple(int(round(lerp(a, b, t))) for a, b in zip(c1, c2))


def nodes():
    out = []
    for layer, (count, dx) in enumerate(zip(LAYERS, LAYER_X)):
        top = -(count - 1) * NODE_GAP / 2
        out.append([(CX + dx, CY + top + i * NODE_GAP) for i in range(count)])
    return out


NODES = nodes()
EDGES = [(l, i, j) for l in range(len(LAYERS) - 1) for i in range(LAYERS[l]) for j in range(LAYERS[l + 1])]


def background():
    """A deep violet ground, lighter at the centre, with a faint dot grid."""
    img = Image.new("RGB", (WIDTH, HEIGHT))
    px = img.load()
    inner, outer = (58, 28, 120), (14, 10, 38)
    for y in range(HEIGHT):
        for x in range(WIDTH):
            d = min(1.0, math.hypot(x - CX, y - CY) / 150)
            px[x, y] = mix(inner, outer, d ** 0.8)
    draw = ImageDraw.Draw(img)
    for y in range(CY % 12, HEIGHT, 12):
        for x in range(CX % 12, WIDTH, 12):
            if math.hypot(x - CX, y - CY) < VISIBLE + 40:
                draw.point((x, y), fill=(90, 60, 160))
    return img


def pulse(phase):
    """0..1 brightness of a signal that peaks at phase 0 (period 1)."""
    d = min(phase % 1.0, 1.0 - phase % 1.0)
    return max(0.0, 1.0 - d / 0.18)


def frame(index, ground):
    t = index / FRAMES  # 0..1 over the loop
    big = ground.resize((WIDTH * SS, HEIGHT * SS), Image.BILINEAR)
    glow = Image.new("RGB", big.size, (0, 0, 0))
    crisp = ImageDraw.Draw(big)
    soft = ImageDraw.Draw(glow)
    s = SS

    # The ring: a faint full circle and two bright arcs turning once a loop.
    r = 86
    box = [(CX - r) * s, (CY - r) * s, (CX + r) * s, (CY + r) * s]
    crisp.ellipse(box, outline=(120, 80, 220), width=1 * s)
    start = t * 360
    for offset, span in ((0, 70), (180, 40)):
        soft.arc(box, start + offset, start + offset + span, fill=(1, 207, 231), width=5 * s)
        crisp.arc(box, start + offset, start + offset + span, fill=(160, 245, 255), width=2 * s)

    # Edges, with a signal running along each once a loop, layer after layer.
    for layer, i, j in EDGES:
        (x1, y1), (x2, y2) = NODES[layer][i], NODES[layer + 1][j]
        crisp.line([x1 * s, y1 * s, x2 * s, y2 * s], fill=(96, 62, 170), width=1 * s)
        phase = (t * 2 - layer * 0.22 - (i * 7 + j * 3) % 5 * 0.07) % 1.0
        if phase < 0.5:
            u = phase / 0.5
            px, py = lerp(x1, x2, u), lerp(y1, y2, u)
            rr = 2.2
            soft.ellipse([(px - 4) * s, (py - 4) * s, (px + 4) * s, (py + 4) * s], fill=(141, 56, 253))
            crisp.ellipse([(px - rr) * s, (py - rr) * s, (px + rr) * s, (py + rr) * s], fill=(230, 210, 255))

    # Nodes brighten as the signals reach their layer.
    for layer, column in enumerate(NODES):
        for i, (x, y) in enumerate(column):
            lit = pulse(t * 2 - layer * 0.22 - i * 0.05 + 0.5)
            colour = mix((120, 70, 230), (200, 255, 250), lit)
            rr = 6 + 1.5 * lit
            soft.ellipse([(x - rr - 5) * s, (y - rr - 5) * s, (x + rr + 5) * s, (y + rr + 5) * s],
                         fill=mix((40, 10, 90), (1, 160, 200), lit))
            crisp.ellipse([(x - rr) * s, (y - rr) * s, (x + rr) * s, (y + rr) * s], fill=colour,
                          outline=(235, 225, 255), width=1 * s)

    glow = glow.filter(ImageFilter.GaussianBlur(6 * s))
    return ImageChops.add(big, glow).resize((WIDTH, HEIGHT), Image.LANCZOS)


def clip(path):
    ground = background()
    encoder = subprocess.Popen(
        ["ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", f"{WIDTH}x{HEIGHT}",
         "-r", str(FPS), "-i", "-", "-an", "-c:v", "libvpx-vp9", "-b:v", "0", "-crf", "38", "-deadline", "good",
         "-row-mt", "1", "-g", str(FRAMES), "-pix_fmt", "yuv420p", "-movflags", "+faststart", path],
        stdin=subprocess.PIPE)
    for i in range(FRAMES):
        encoder.stdin.write(frame(i, ground).tobytes())
    encoder.stdin.close()
    if encoder.wait() != 0:
        sys.exit("ffmpeg failed")


def page_background(path):
    """The train page's upper ground: a pale lavender wash with soft light."""
    w, h = 800, 300
    img = Image.new("RGB", (w, h))
    px = img.load()
    top, bottom = (236, 232, 255), (214, 226, 248)
    for y in range(h):
        row = mix(top, bottom, y / (h - 1))
        for x in range(w):
            px[x, y] = row
    light = Image.new("RGB", (w, h), (0, 0, 0))
    d = ImageDraw.Draw(light)
    d.ellipse([470, -120, 800, 210], fill=(40, 10, 60))
    d.ellipse([-160, 150, 260, 420], fill=(0, 30, 50))
    light = light.filter(ImageFilter.GaussianBlur(60))
    img = ImageChops.add(img, light)
    d = ImageDraw.Draw(img)
    for y in range(10, h, 20):
        for x in range(10, w, 20):
            d.point((x, y), fill=(200, 196, 236))
    img = img.quantize(colors=96, dither=Image.Dither.FLOYDSTEINBERG).convert("RGB")
    img.save(path, optimize=True)


if __name__ == "__main__":
    clip(os.path.join(ASSETS, "videos", "training.mp4"))
    page_background(os.path.join(ASSETS, "images", "background", "background-train-page.png"))
