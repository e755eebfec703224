#!/usr/bin/env python3
"""Writes a copy of a font file whose family is renamed, for private-font fixtures.

usage: rename_family.py SOURCE DEST FAMILY [truncate]
With "truncate", only the first half of the renamed file is written (a damaged file).
"""
import sys

from fontTools.ttLib import TTFont


def main():
    source, dest, family = sys.argv[1:4]
    font = TTFont(source)
    names = font["name"]
    style = names.getDebugName(2) or "Regular"
    full = family if style == "Regular" else family + " " + style
    replaced = {1: family, 16: family, 4: full, 3: full, 6: (family + "-" + style).replace(" ", "")}
    for record in names.names:
        if record.nameID in replaced:
            record.string = replaced[record.nameID]
    font.save(dest)
    if len(sys.argv) > 4 and sys.argv[4] == "truncate":
        with open(dest, "rb") as f:
            data = f.read()
        with open(dest, "wb") as f:
            f.write(data[: len(data) // 2])


if __name__ == "__main__":
    main()
