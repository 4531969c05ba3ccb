#!/usr/bin/env python3
"""Draws the notification-area icons, resources/tray-running.ico, tray-paused.ico and
tray-stopped.ico, from the application icon: running and paused carry a badge in the lower right
corner (a green play triangle, two amber bars), stopped is the icon in grey, so the three differ
in shape as well as in colour. Each ICO holds 16, 20, 24 and 32 px images, the sizes the
notification area uses from 100 % to 200 % scaling.

Needs ImageMagick's `convert`. Run it again after tools/make_icon.py changes the icon.

Usage: tools/make_tray_icons.py [output folder, default resources]
"""

import pathlib
import subprocess
import sys
import tempfile

SIZES = (16, 20, 24, 32)


def badge(state, size):
    """ImageMagick drawing arguments for the badge of `state` on an image of `size` pixels."""
    r = size * 0.30  # the badge's radius
    cx = cy = size - r - 0.5
    if state == "running":
        fill, mark = "#2FB35A", [
            "-fill", "white", "-draw",
            f"polygon {cx - r * 0.35:.2f},{cy - r * 0.55:.2f} {cx - r * 0.35:.2f},{cy + r * 0.55:.2f} "
            f"{cx + r * 0.6:.2f},{cy:.2f}"]
    else:
        w = max(r * 0.28, 1.0)
        fill, mark = "#E0A020", [
            "-fill", "white", "-draw",
            f"rectangle {cx - r * 0.5:.2f},{cy - r * 0.5:.2f} {cx - r * 0.5 + w:.2f},{cy + r * 0.5:.2f}",
            "-draw",
            f"rectangle {cx + r * 0.5 - w:.2f},{cy - r * 0.5:.2f} {cx + r * 0.5:.2f},{cy + r * 0.5:.2f}"]
    return ["-fill", fill, "-stroke", "#1D1017", "-strokewidth", "1",
            "-draw", f"circle {cx:.2f},{cy:.2f} {cx + r:.2f},{cy:.2f}", "-stroke", "none", *mark]


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "resources"
    source = root / "resources" / "icon-256.png"
    with tempfile.TemporaryDirectory() as work:
        for state in ("running", "paused", "stopped"):
            images = []
            for size in SIZES:
                image = pathlib.Path(work) / f"{state}-{size}.png"
                command = ["convert", str(source), "-resize", f"{size}x{size}"]
                if state == "stopped":
                    command += ["-colorspace", "Gray", "-channel", "A", "-evaluate", "multiply", "0.8", "+channel"]
                else:
                    command += badge(state, size)
                subprocess.run(command + [f"PNG32:{image}"], check=True)
                images.append(str(image))
            subprocess.run(["convert", *images, str(out / f"tray-{state}.ico")], check=True)


if __name__ == "__main__":
    main()
