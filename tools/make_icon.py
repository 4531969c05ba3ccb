#!/usr/bin/env python3
"""Draws the application icon and assembles resources/lumbrel.ico.

The emblem is a clock whose two hands stand at three o'clock and so form an "L", light on a dark
purple rounded square in the window's colours. Each size is drawn on its own, four times larger
and scaled down, with strokes thickened at the small sizes so that they stay legible.

Needs ImageMagick's `convert`. The ICO is assembled here rather than by ImageMagick because every
image must be stored as PNG inside it, which ImageMagick does only for 256 px.

Usage: tools/make_icon.py [output folder, default resources/]
"""

import pathlib
import struct
import subprocess
import sys

SIZES = [256, 128, 32, 16]  # in this order: the resource compiler numbers the images 1 to 4
LIGHT = "#FAEBF6"           # the window's text colour, 250 235 246
ACCENT = "#E38BC2"
TOP = "#5B2A5C"
BOTTOM = "#1D1017"          # the window's background, 29 16 23
SUPERSAMPLE = 4


def stroke_scale(size):
    return {16: 1.6, 32: 1.3}.get(size, 1.0)


def draw_commands(n, size):
    """ImageMagick -draw primitives for a canvas of n pixels showing an icon of `size` pixels."""
    def u(v):
        return f"{v * n:.2f}"

    thick = stroke_scale(size)
    ring = 0.062 * thick
    hand = 0.078 * thick
    radius = 0.29 if size > 32 else 0.31
    c = 0.5
    return [
        "-fill", "none", "-stroke", LIGHT, "-strokewidth", u(ring),
        "-draw", f"circle {u(c)},{u(c)} {u(c + radius)},{u(c)}",
        "-stroke", LIGHT, "-strokewidth", u(hand), "-draw", "stroke-linecap round",
        "-draw", f"stroke-linecap round line {u(c)},{u(c)} {u(c)},{u(c - radius + 0.09)}",
        "-draw", f"stroke-linecap round line {u(c)},{u(c)} {u(c + radius - 0.1)},{u(c)}",
        "-stroke", "none", "-fill", ACCENT,
        "-draw", f"circle {u(c)},{u(c)} {u(c + hand * 0.55)},{u(c)}",
    ]


def render(size, out):
    n = size * SUPERSAMPLE
    inset = 0.03 * n
    corner = 0.2 * n
    square = f"roundrectangle {inset:.2f},{inset:.2f} {n - inset:.2f},{n - inset:.2f} {corner:.2f},{corner:.2f}"
    subprocess.run(
        ["convert",
         "-size", f"{n}x{n}", f"gradient:{TOP}-{BOTTOM}",
         "(", "-size", f"{n}x{n}", "xc:none", "-fill", "white", "-draw", square, ")",
         "-compose", "CopyOpacity", "-composite", "-compose", "Over",
         *draw_commands(n, size),
         "-filter", "Lanczos", "-resize", f"{size}x{size}",
         # No time stamps, so the same drawing gives the same bytes.
         "-strip", "-define", "png:exclude-chunks=date,time",
         f"PNG32:{out}"],
        check=True)


def assemble_ico(pngs):
    """An ICO whose images are the given PNG files, stored unchanged."""
    header = struct.pack("<HHH", 0, 1, len(pngs))
    offset = len(header) + 16 * len(pngs)
    entries, images = b"", b""
    for size, data in pngs:
        dim = 0 if size >= 256 else size  # 0 means 256
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        images += data
        offset += len(data)
    return header + entries + images


def main():
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "resources")
    pngs = []
    for size in SIZES:
        path = folder / f"icon-{size}.png"
        render(size, path)
        pngs.append((size, path.read_bytes()))
    (folder / "lumbrel.ico").write_bytes(assemble_ico(pngs))


if __name__ == "__main__":
    main()
