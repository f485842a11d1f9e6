#!/usr/bin/env python3
"""caption_glyphs.py UNIFONT_HEX OUTPUT_HEX SOURCE...

The web edition's glyphs: of GNU Unifont's hex file, the one-column characters (ASCII and
half-width katakana) and every other character that the given sources hold, the captions'
characters among them. Nothing else can be printed: every text of the program is one of its
captions. Written whole or not at all."""

import os
import sys


def wanted(code_point, in_sources):
    one_column = 0x20 <= code_point < 0x7F or 0xFF61 <= code_point <= 0xFF9F
    return one_column or code_point in in_sources


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__.strip().splitlines()[0])
    hex_file, output, sources = sys.argv[1], sys.argv[2], sys.argv[3:]
    in_sources = set()
    for source in sources:
        with open(source, encoding="utf-8") as text:
            in_sources.update(ord(c) for c in text.read() if ord(c) >= 0x80)
    kept = []
    with open(hex_file, encoding="ascii") as glyphs:
        for line in glyphs:
            code_point = int(line.split(":", 1)[0], 16)
            if wanted(code_point, in_sources):
                kept.append(line)
    with open(output + ".part", "w", encoding="ascii") as out:
        out.writelines(kept)
    os.replace(output + ".part", output)


if __name__ == "__main__":
    main()
