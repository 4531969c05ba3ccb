#!/usr/bin/env python3
"""Draws the picture of the installer's first and last pages, resources/installer.bmp, from the
application icon: the icon on the icon's own gradient, in the size the installer's welcome and
finish pages show (164 x 314 pixels), as a 24-bit BMP, the one kind of picture they take.

Needs ImageMagick's `convert`. Run it again after tools/make_icon.py changes the icon.

Usage: tools/make_installer_picture.py [output file, default resources/installer.bmp]
"""

import pathlib
import subprocess
import sys

WIDTH, HEIGHT = 164, 314
TOP = "#5B2A5C"     # the icon's gradient, lighter at the top
BOTTOM = "#1D1017"  # the window's background, 29 16 23
ICON_TOP = 72       # pixels from the top to the icon's upper edge


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "resources" / "installer.bmp"
    icon = root / "resources" / "icon-128.png"
    subprocess.run(
        ["convert", "-size", f"{WIDTH}x{HEIGHT}", f"gradient:{TOP}-{BOTTOM}",
         str(icon), "-gravity", "north", "-geometry", f"+0+{ICON_TOP}", "-composite",
         # No alpha and no colour profile: BMP3 with 24 bits, as LoadImage reads it everywhere.
         "-strip", "-alpha", "off", "-type", "TrueColor", f"BMP3:{out}"],
        check=True)


if __name__ == "__main__":
    main()
